/*
 * Passes each context-menu action straight to MacFileClient's static functions, without checking
 * the path or returning a result.
 */
#include "Views/MacFileActions.h"

#include "Mac/MacFileClient.h"

void MacFileActions::open(const QString& path) const {
    MacFileClient::open(path);
}

void MacFileActions::revealInFinder(const QString& path) const {
    MacFileClient::revealInFinder(path);
}

void MacFileActions::copyPath(const QString& path) const {
    MacFileClient::copyPath(path);
}
