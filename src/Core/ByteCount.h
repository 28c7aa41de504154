#pragma once

#include <QString>
#include <QtGlobal>

// The one file-style byte count used wherever a size is shown (decimal units, as a file
// manager shows sizes): "0 B", "532 B", "12 KB", "4.2 MB", "1.07 GB".
QString formatByteCount(qint64 bytes);
