/*
 * Runs MacFileClient against real files in a temporary folder. initTestCase makes a home folder in
 * there and points HOME at it, so that "~" leads to a known place. The tables are written with
 * $HOME and $ROOT, which expand replaces when a test runs. Calls that would reach the desktop,
 * such as open, reveal and the folder chooser, land in a RecordingDesktopServices object that must
 * exist before the call and is checked after it. The tests share one root, so each restores the
 * permissions it takes away, and failure cases compare the whole tree before and after.
 */
#include "Mac/MacFileClient.h"
#include "support/RecordingDesktopServices.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMimeData>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QCOMPARE finds this through the type of its argument and prints both items with it. The id is
// not part of the text, so two items that differ just in their id look alike in a report.
char* toString(const FileItem& item) {
    return QTest::toString(
        QStringLiteral("%1 dir=%2 size=%3 count=%4 modified=%5")
            .arg(item.path)
            .arg(item.isDirectory)
            .arg(item.sizeBytes ? QString::number(*item.sizeBytes) : QStringLiteral("none"))
            .arg(item.itemCount ? QString::number(*item.itemCount) : QStringLiteral("none"))
            .arg(item.modifiedAt ? item.modifiedAt->toString(Qt::ISODateWithMs) : QStringLiteral("none")));
}

namespace {

// Permission bits do not stop root, so as root the guarded calls run as "nobody".
class Unprivileged {
public:
    // Lowers just the effective user id, so the process may take root back later. When the tests
    // do not run as root, nothing is changed.
    Unprivileged()
        : m_wasRoot(::geteuid() == 0) {
        // Going on as root would let the guarded call succeed and report a wrong result, so the
        // run is stopped.
        if (m_wasRoot && ::seteuid(65534) != 0)
            qFatal("cannot drop privileges");
    }
    // Also runs while an exception leaves the guarded scope, so the code that catches it has its
    // old rights again.
    ~Unprivileged() {
        if (m_wasRoot && ::seteuid(0) != 0)
            qFatal("cannot restore privileges");
    }
    // A copy would restore the rights a second time, perhaps while another guard still needs them
    // lowered.
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    // Noted before the change, because afterwards geteuid no longer tells whether there is
    // anything to restore.
    bool m_wasRoot;
};

void setModified(const QString& path, qint64 msecsSinceEpoch) {
    // Splits milliseconds into seconds and nanoseconds: 1700000000123 becomes 1700000000 s and
    // 123000000 ns.
    const timespec time{time_t(msecsSinceEpoch / 1000), long(msecsSinceEpoch % 1000) * 1000000};
    // The call takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {time, time};
    // Without AT_SYMLINK_NOFOLLOW, setting the time of a link would change the file or folder it
    // points to.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// Creates the file or replaces its contents. A failed check leaves just this helper: the calling
// test runs on, but is reported as failed.
void writeFile(const QString& path, const QByteArray& contents = {}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data reaches the disk when the file object is closed at the end of the function.
    QCOMPARE(file.write(contents), contents.size());
}

// The error of type Error that `call` throws; none when it throws nothing.
template <typename Error, typename Call> std::optional<Error> thrownBy(Call call) {
    // An exception of another type is not caught here and fails the test, so a wrong error type
    // cannot pass for "none".
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Every path below `folder`, hidden ones included: what "changes nothing" is checked against.
QStringList tree(const QString& folder) {
    // Sorted, because the iterator promises no order. The list holds paths and not contents, so it
    // shows what was added, removed or renamed.
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    return paths;
}

} // namespace

class MacFileClientTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // The folder HOME points to, set by initTestCase. It lies inside the temporary root, so it is
    // removed along with it.
    QString m_home;

    // A new folder under the temporary root, holding `entries` (a trailing "/" makes a folder).
    QString makeFolder(const QString& name, const QStringList& entries = {}) {
        // mkpath makes missing parents, so a name may hold slashes, and it accepts a folder that
        // is already there.
        const QString folder = m_root.path() + u'/' + name;
        if (!QDir().mkpath(folder))
            qFatal("cannot make a fixture folder");
        // {"Beta/", "Gamma.bin"} gives a folder "Beta" and an empty file "Gamma.bin".
        for (const QString& entry : entries) {
            if (entry.endsWith(u'/'))
                QDir(folder).mkdir(entry.chopped(1));
            else
                writeFile(folder + u'/' + entry);
        }
        return folder;
    }

    // Takes the text by value, so the caller's text stays as it is. "$HOME/a.txt" becomes the root
    // followed by "/home/a.txt". Text without either word comes back unchanged, so rows with plain
    // paths can be passed through as well.
    QString expand(QString text) const {
        return text.replace(QStringLiteral("$HOME"), m_home).replace(QStringLiteral("$ROOT"), m_root.path());
    }

private Q_SLOTS:
    // Runs before the tables are built, since some of them already create files below the root.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // "nobody" must be able to reach the fixtures.
        QVERIFY(::chmod(QFile::encodeName(m_root.path()).constData(), 0755) == 0);
        m_home = makeFolder(QStringLiteral("home"));
        // Set for the whole process, because "~" is expected to follow HOME.
        qputenv("HOME", QFile::encodeName(m_home));
    }

    // Most of these paths do not exist: resolving works on the text and does not ask the disk.
    void resolvePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone tilde") << "~"
                                    << "$HOME";
        QTest::newRow("tilde slash") << "~/"
                                     << "$HOME";
        QTest::newRow("dots, doubled and trailing slashes") << "~/a/./b//c/"
                                                            << "$HOME/a/b/c";
        // "/a/b/.." is "/a", then "c" and ".." cancel each other, which leaves "/a".
        QTest::newRow("parent references") << "/a/b/../c/.."
                                           << "/a";
        QTest::newRow("above the root") << "/../a"
                                        << "/a";
        // The first ".." removes "x". The other two find nothing above the root and stay there.
        QTest::newRow("far above the root") << "/x/../../.."
                                            << "/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("doubled root") << "//"
                                      << "/";
        // "~" means home when it stands alone or before a slash. With a user name after it, the
        // text is left as it is.
        QTest::newRow("another user's tilde stays") << "~someone/x"
                                                    << "~someone/x";
        // Further inside a path "~" is an ordinary name.
        QTest::newRow("inner tilde stays") << "/a/~/b"
                                           << "/a/~/b";
        // Empty stays empty and does not turn into the home or the current folder.
        QTest::newRow("empty") << ""
                               << "";
    }
    void resolvePath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(MacFileClient::resolvePath(path), expand(expected));
    }

    void listDirectory_describesEntries() {
        const QString folder =
            makeFolder(QStringLiteral("entries"), {QStringLiteral("Beta/"), QStringLiteral("Gamma.bin"),
                                                   QStringLiteral(".hidden"), QStringLiteral(".config/")});
        // Five bytes, the size expected below. makeFolder leaves its files empty, so Gamma.bin has
        // size 0.
        writeFile(folder + QStringLiteral("/alpha.txt"), "hello");
        // The link holds the relative text "Beta", and those 4 bytes are the size expected for it.
        QVERIFY(QFile::link(QStringLiteral("Beta"), folder + QStringLiteral("/link")));
        // The 123 milliseconds at the end would be lost if times were read in whole seconds.
        const qint64 base = 1700000000123;
        const QStringList names{QStringLiteral("Beta"), QStringLiteral("alpha.txt"),
                                QStringLiteral("Gamma.bin"), QStringLiteral("link")};
        // Times are set after every entry exists, since adding something to a folder changes its
        // time. They lie one second apart, so swapped values are noticed.
        for (int i = 0; i < names.size(); ++i)
            setModified(folder + u'/' + names[i], base + i * 1000);
        const auto at = [base](int i) { return QDateTime::fromMSecsSinceEpoch(base + i * 1000); };

        // The extra "/./" must not show up in the paths of the items.
        const QList<FileItem> items = MacFileClient::listDirectory(folder + QStringLiteral("/./"));

        // Folders first; a symbolic link is described as itself: a file of the link's size.
        QList<FileItem> expected{
            {{}, QStringLiteral("Beta"), folder + QStringLiteral("/Beta"), true, {}, {}, at(0)},
            {{}, QStringLiteral("alpha.txt"), folder + QStringLiteral("/alpha.txt"), false, 5, {}, at(1)},
            {{}, QStringLiteral("Gamma.bin"), folder + QStringLiteral("/Gamma.bin"), false, 0, {}, at(2)},
            {{}, QStringLiteral("link"), folder + QStringLiteral("/link"), false, 4, {}, at(3)},
        };
        QCOMPARE(items.size(), expected.size());
        // Ids are new in every listing and cannot be predicted. Each one is checked for not being
        // null and then copied, so that the rest can be compared as a whole.
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY(!items[i].id.isNull());
            expected[i].id = items[i].id;
        }
        // This covers the order too: "alpha.txt" stands before "Gamma.bin", which plain code-point
        // order would reverse. The two hidden entries are missing from the list.
        QCOMPARE(items, expected);
    }

    // A name that is not UTF-8 is listed with a replacement character, keeps its bytes in its path,
    // and nothing is done with it that would reach the file whose name really holds U+FFFD.
    void namesThatAreNotUtf8AreListedButNeverStandForAnother() {
        const QString folder = makeFolder(QStringLiteral("odd"), {});
        // The name is put together as bytes, because E9 alone is no UTF-8 and the usual way
        // through a QString would encode it as something else.
        const QByteArray oddFolder = QFile::encodeName(folder) + "/caf\xe9";
        // The system calls take the bytes as they are, while Qt's file functions want a QString.
        QCOMPARE(::mkdir(oddFolder.constData(), 0755), 0);
        const QByteArray inside = oddFolder + "/inside.txt";
        const int fd = ::open(inside.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // A second folder whose name really holds U+FFFD. On screen the two look the same, so a
        // mix-up would lead to this one.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/caf\uFFFD")));

        const QList<FileItem> items = MacFileClient::listDirectory(folder);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].name, QStringLiteral("caf\uFFFD"));
        QCOMPARE(items[1].name, QStringLiteral("caf\uFFFD"));
        // In the odd path the undecodable byte is kept as a lone low surrogate at the end. U+FFFD
        // is not a surrogate, so this picks out the right one of the two.
        const auto odd = std::find_if(items.cbegin(), items.cend(),
                                      [](const FileItem& item) { return item.path.back().isLowSurrogate(); });
        QVERIFY(odd != items.cend());

        const QString refusal =
            QStringLiteral("The name \u201Ccaf\uFFFD\u201D is not valid UTF-8 text, so it cannot be copied or opened.");
        // Without the refusal, the path could be turned into the name with U+FFFD and the other
        // folder would be listed.
        try {
            MacFileClient::listDirectory(odd->path);
            QFAIL("listed the other folder");
        } catch (const MacFileError& error) {
            QCOMPARE(error.description(), refusal);
        }
        // The exception alone is not enough: the line after it makes sure that the folder of the
        // similar name received nothing.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, MacFileClient::createFolder(QStringLiteral("New"), odd->path));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/caf\uFFFD/New")));
        QCOMPARE(MacFileClient::availableBytes(odd->path), std::nullopt);
        RecordingDesktopServices desktop;
        // A known text, so that the check at the end notices any change of the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        MacFileClient::open(odd->path);
        MacFileClient::revealInFinder(odd->path);
        MacFileClient::copyPath(odd->path);
        // Open, reveal and copy throw nothing for such a path; they just do nothing.
        QCOMPARE(desktop.openedUrls, QList<QUrl>{});
        QCOMPARE(desktop.revealedUrls, QList<QUrl>{});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void listDirectory_lonelyTildeListsHome() {
        writeFile(m_home + QStringLiteral("/note.txt"));
        const QList<FileItem> items = MacFileClient::listDirectory(QStringLiteral("~"));
        QVERIFY(!items.isEmpty());
        // The items carry the full home path, not one that starts with "~".
        for (const FileItem& item : items)
            QVERIFY2(item.path.startsWith(m_home + u'/'), qPrintable(item.path));
        // Looks for this one file instead of comparing the list, because other tests put things
        // into the home folder as well.
        QVERIFY(std::any_of(items.begin(), items.end(), [this](const FileItem& item) {
            return item.path == m_home + QStringLiteral("/note.txt");
        }));
    }

    void listDirectory_empty_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty folder") << QStringList{};
        QTest::newRow("only hidden entries")
            << QStringList{QStringLiteral(".file"), QStringLiteral(".folder/")};
    }
    void listDirectory_empty() {
        QFETCH(QStringList, entries);
        // The row's name becomes part of the folder name, so the hidden entries of one row do not
        // end up in the other.
        const QString folder =
            makeFolder(QStringLiteral("empty/") + QString::fromLatin1(QTest::currentDataTag()), entries);
        // Hidden entries are left out, and a folder with nothing to show gives an empty list, not
        // an error.
        QCOMPARE(MacFileClient::listDirectory(folder), QList<FileItem>{});
    }

    // The files are made here, because a table function runs once, before its rows are tested.
    void listDirectory_failures_data() {
        makeFolder(QStringLiteral("failures"));
        writeFile(m_root.path() + QStringLiteral("/failures/file.txt"));
        QTest::addColumn<QString>("path");
        QTest::addColumn<MacFileError::Kind>("kind");
        QTest::addColumn<QString>("description");
        // The message holds the resolved path: "/missing/./x/" is reported as "/missing/x".
        QTest::newRow("missing") << "$ROOT/failures/missing/./x/" << MacFileError::Kind::notFound
                                 << "Folder not found: $ROOT/failures/missing/x";
        QTest::newRow("missing below home")
            << "~/nowhere" << MacFileError::Kind::notFound << "Folder not found: $HOME/nowhere";
        // The path exists, so this is told apart from "not found", even with a slash at its end.
        QTest::newRow("a file") << "$ROOT/failures//file.txt/" << MacFileError::Kind::notDirectory
                                << "Not a folder: $ROOT/failures/file.txt";
    }
    void listDirectory_failures() {
        QFETCH(QString, path);
        QFETCH(MacFileError::Kind, kind);
        QFETCH(QString, description);
        const auto error = thrownBy<MacFileError>([&] { MacFileClient::listDirectory(expand(path)); });
        QVERIFY(error);
        // Reading the error is possible here because the check above leaves the test when nothing
        // was thrown.
        QCOMPARE(error->kind(), kind);
        QCOMPARE(error->description(), expand(description));
    }

    void listDirectory_unreadableFolder() {
        const QString folder = makeFolder(QStringLiteral("locked"), {QStringLiteral("inside.txt")});
        // Takes away all rights, so even the names inside cannot be read.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0) == 0);
        const auto error = thrownBy<MacFileError>([&] {
            // Declared inside the call, so the rights are back before the folder's mode is
            // restored below.
            const Unprivileged unprivileged;
            MacFileClient::listDirectory(folder);
        });
        // Restored before the result is checked: a failed check leaves the function, and the
        // temporary folder could then not be cleared away.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(error);
        QCOMPARE(error->kind(), MacFileError::Kind::listFailed);
        // The folder was found, so the reason given by the system is passed on.
        QCOMPARE(error->description(), QStringLiteral("Permission denied"));
    }

    void listDirectory_entriesWhoseDetailsCannotBeRead() {
        // Readable but not searchable: the names can be listed, their details not.
        const QString folder = makeFolder(QStringLiteral("unsearchable"), {QStringLiteral("sub/")});
        writeFile(folder + QStringLiteral("/f.txt"), "hello");
        // Read permission allows listing the names; without the execute permission, asking for the
        // details of an entry fails.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0444) == 0);
        QList<FileItem> items;
        {
            // The block ends the guard before the mode is set back.
            const Unprivileged unprivileged;
            items = MacFileClient::listDirectory(folder);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QCOMPARE(items.size(), 2);
        // Entries without details are kept and not dropped. Even "sub", which is a folder, is then
        // given as a file of size 0 without a time.
        for (const FileItem& item : items) {
            QVERIFY(!item.isDirectory);
            QCOMPARE(item.sizeBytes, qint64(0));
            QCOMPARE(item.modifiedAt, std::nullopt);
        }
    }

    void listDirectory_freshIdsEveryTime() {
        const QString folder =
            makeFolder(QStringLiteral("twice"), {QStringLiteral("a.txt"), QStringLiteral("b/")});
        const QList<FileItem> first = MacFileClient::listDirectory(folder);
        const QList<FileItem> second = MacFileClient::listDirectory(folder);
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        // Compares each id of the first listing with each of the second; the line after the loop
        // does the same within one listing.
        for (const FileItem& a : first)
            for (const FileItem& b : second)
                QVERIFY(a.id != b.id);
        QVERIFY(first[0].id != first[1].id);
    }

    void availableBytes_ofARealFolder() {
        const std::optional<qint64> free = MacFileClient::availableBytes(QStringLiteral("~"));
        // Checked first, because reading the value of an empty optional below would be undefined.
        QVERIFY(free);
        // The disk may change between the two readings.
        QVERIFY(qAbs(*free - QStorageInfo(m_home).bytesAvailable()) < 64 * 1024 * 1024);
    }

    // Unknown free space is "none" and not 0, which would mean a full disk. The empty path must
    // not fall back to some other folder.
    void availableBytes_noneWhenUnreadable_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "/pellora-no-such-folder/x";
        QTest::newRow("empty") << "";
    }
    void availableBytes_noneWhenUnreadable() {
        QFETCH(QString, path);
        QCOMPARE(MacFileClient::availableBytes(path), std::nullopt);
    }

    void createFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the Desktop") << "New Folder"
                                        << "~/Desktop"
                                        << "$HOME/Desktop/New Folder";
        // The parent is resolved but the name is used as given, so the blanks at both ends stay.
        QTest::newRow("name not trimmed") << " padded "
                                          << "~/Desktop/./"
                                          << "$HOME/Desktop/ padded ";
        // As a name, "~" is one ordinary character and does not mean the home folder.
        QTest::newRow("name not resolved") << "~"
                                           << "$ROOT/made"
                                           << "$ROOT/made/~";
    }
    void createFolder() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, expected);
        // The parent has to be there first: createFolder does not make it, as the "missing parent"
        // row of the next test shows.
        QVERIFY(QDir().mkpath(MacFileClient::resolvePath(expand(parent))));
        const QString path = MacFileClient::createFolder(name, expand(parent));
        QCOMPARE(path, expand(expected));
        QVERIFY(QFileInfo(path).isDir());

        // With a file inside, replacing the existing folder by a new one would show up in the tree
        // as a missing path.
        writeFile(path + QStringLiteral("/kept.txt"), "kept");
        const QStringList before = tree(m_root.path());
        // The same call again: a name that is taken is an error, and the existing folder is not
        // reported as a success.
        const auto error =
            thrownBy<FileSystemError>([&] { MacFileClient::createFolder(name, expand(parent)); });
        QVERIFY(error);
        QCOMPARE(error->code(), EEXIST);
        QCOMPARE(error->description(), QStringLiteral("File exists"));
        QCOMPARE(tree(m_root.path()), before);
    }

    void createFolder_failures_data() {
        // The folder "a" exists on purpose. Without the check of the name, "a/b" would simply be
        // created inside it.
        const QString folder = makeFolder(QStringLiteral("create-failures"), {QStringLiteral("a/")});
        writeFile(folder + QStringLiteral("/file.txt"));
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("description");
        QTest::newRow("missing parent") << "x"
                                        << "$ROOT/create-failures/missing"
                                        << "No such file or directory";
        QTest::newRow("a file as parent") << "x"
                                          << "$ROOT/create-failures/file.txt"
                                          << "Not a directory";
        QTest::newRow("slash") << "a/b"
                               << "$ROOT/create-failures"
                               << "Not a valid folder name: a/b";
        // This one would end up beside the parent folder. The test compares the tree of the whole
        // root, so it would be noticed there too.
        QTest::newRow("leaves the parent") << "../escaped"
                                           << "$ROOT/create-failures"
                                           << "Not a valid folder name: ../escaped";
        QTest::newRow("dot dot") << ".."
                                 << "$ROOT/create-failures"
                                 << "Not a valid folder name: ..";
        QTest::newRow("dot") << "."
                             << "$ROOT/create-failures"
                             << "Not a valid folder name: .";
        // Built as a QString, because a C string ends at the NUL. The same would happen in a
        // system call: a folder "cut" would be made instead of an error.
        const QString nul = QStringLiteral("cut") + QChar(0) + QStringLiteral("short");
        QTest::newRow("NUL") << nul << "$ROOT/create-failures"
                             << QStringLiteral("Not a valid folder name: ") + nul;
    }
    void createFolder_failures() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, description);
        // Taken before the call, so a refused name must leave no trace anywhere below the root.
        const QStringList before = tree(m_root.path());
        const auto error =
            thrownBy<FileSystemError>([&] { MacFileClient::createFolder(name, expand(parent)); });
        QVERIFY(error);
        QCOMPARE(error->description(), description);
        QCOMPARE(tree(m_root.path()), before);
    }

    void parentPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root is its own parent") << "/"
                                                << "/";
        // The home folder lies directly in the temporary root, so that is its parent.
        QTest::newRow("lone tilde") << "~"
                                    << "$ROOT";
        QTest::newRow("trailing slash") << "/Users/me/Documents/"
                                        << "/Users/me";
        QTest::newRow("top-level folder") << "/top"
                                          << "/";
        // "~/x/../y" is first resolved to "$HOME/y", whose parent is the home folder. Cutting the
        // raw text at its last slash would give "~/x/..".
        QTest::newRow("resolved first") << "~/x/../y"
                                        << "$HOME";
        // There is no slash to cut at, so the name comes back unchanged.
        QTest::newRow("lone relative name") << "notes"
                                            << "notes";
    }
    void parentPath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(MacFileClient::parentPath(path), expand(expected));
    }

    void copyPath_replacesTheClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Holds two formats, so that a copy which replaces just the text would leave the old HTML
        // behind. The clipboard takes ownership, so nothing is deleted here.
        auto* old = new QMimeData;
        old->setText(QStringLiteral("old"));
        old->setHtml(QStringLiteral("<b>old</b>"));
        clipboard->setMimeData(old);

        const RecordingDesktopServices desktop;
        MacFileClient::copyPath(QStringLiteral("~/a.txt"));

        // The resolved path is copied, not the "~" that was passed in.
        QCOMPARE(clipboard->text(), m_home + QStringLiteral("/a.txt"));
        QVERIFY(!clipboard->mimeData()->hasHtml());
    }

    // The expected paths show that a request is resolved before it is handed on: "~", dots and the
    // slash at the end are gone.
    void openAndReveal_data() {
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open below home") << false << "~/a.txt"
                                         << "$HOME/a.txt";
        QTest::newRow("open standardized") << false << "/x/./y/../z"
                                           << "/x/z";
        QTest::newRow("reveal a folder") << true << "~/Folder/"
                                         << "$HOME/Folder";
    }
    void openAndReveal() {
        QFETCH(bool, reveal);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        RecordingDesktopServices desktop;
        if (reveal)
            MacFileClient::revealInFinder(path);
        else
            MacFileClient::open(path);
        const QList<QUrl> asked{QUrl::fromLocalFile(expand(expected))};
        // Compares whole lists, so a second request would fail the test as well.
        QCOMPARE(reveal ? desktop.revealedUrls : desktop.openedUrls, asked);
        // The other list must stay empty: revealing does not open, and opening does not reveal.
        QCOMPARE(reveal ? desktop.openedUrls : desktop.revealedUrls, QList<QUrl>{});
    }

    // An empty start leaves the location to the chooser, and an empty answer means that the user
    // cancelled.
    void chooseFolder_data() {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<std::optional<QString>>("expectedStart");
        QTest::newRow("default location, cancelled")
            << std::optional<QString>{} << std::optional<QString>{} << std::optional<QString>{};
        // The start is resolved before the chooser sees it, but the answer comes back untouched,
        // even as "/a/../b/".
        QTest::newRow("start resolved, answer as given")
            << std::optional<QString>(QStringLiteral("~/Desktop/"))
            << std::optional<QString>(QStringLiteral("/a/../b/"))
            << std::optional<QString>(QStringLiteral("$HOME/Desktop"));
    }
    void chooseFolder() {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, answer);
        QFETCH(std::optional<QString>, expectedStart);
        RecordingDesktopServices desktop;
        // The answer has to be in place before the call, since chooseFolder returns it directly.
        desktop.chooserAnswer = answer;

        QCOMPARE(MacFileClient::chooseFolder(start), answer);

        // An empty start must stay empty, so the text is expanded only when there is one.
        if (expectedStart)
            expectedStart = expand(*expectedStart);
        const FolderChooserRequest request{QStringLiteral("Choose"), QStringLiteral("Choose a Mac folder"),
                                           expectedStart};
        // Exactly one request, with the button and title texts and the resolved start folder.
        QCOMPARE(desktop.chooserRequests, QList<FolderChooserRequest>{request});
    }
};

// The clipboard needs a GUI application object, which this main function creates.
QTEST_MAIN(MacFileClientTest)
#include "tst_macfileclient.moc"
