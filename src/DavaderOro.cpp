// The process entry. The window arrives with the user-interface layer; until then the entry
// reports what the device bridge sees, so a run shows whether the phone is reachable.
#include "ADB/ADBClient.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pellora"));
    QTextStream out(stdout);
    try {
        const AndroidDevice device = ADBClient::fetchPrimaryDevice();
        out << "Connected: " << device.name << " (" << device.id << ")\n";
        for (const FileItem& item : ADBClient::listDirectory(device.id, QStringLiteral("/sdcard")))
            out << (item.isDirectory ? "[folder] " : "         ") << item.name << '\t' << item.sizeLabel()
                << '\n';
    } catch (const ADBError& error) {
        out << error.description() << '\n';
        return 1;
    }
    return 0;
}
