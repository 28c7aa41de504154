#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

namespace phonesim {

// Repeats a read- or write-like call until all `length` bytes have moved; false on an error or at
// the end of the stream.
template <typename Call, typename Byte> bool moveAll(Call call, Byte* data, size_t length) {
    while (length > 0) {
        const ssize_t n = call(data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace phonesim
