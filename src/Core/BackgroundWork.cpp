/*
 * Creates the pool on first call and never deletes it, so no destructor waits at exit for work
 * still running.
 */
#include "Core/BackgroundWork.h"

QThreadPool& bridgePool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(32);
        created->setExpiryTimeout(30'000);
        return created;
    }();
    return *pool;
}
