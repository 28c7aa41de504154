#pragma once

#include <QList>
#include <QUuid>

// Random (version 4) identifiers for a whole listing at once.
QList<QUuid> freshIds(qsizetype count);
