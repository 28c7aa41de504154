#pragma once

namespace phonesim {

class DeviceContext;
class Stream;

// The "sync:" service: STAT, STA2, LST2, LIST, LIS2, SEND, RECV and QUIT on the device's storage.
// Paths outside storage are refused; requests and data may straddle WRTEs in any way.
void runSync(Stream& stream, const DeviceContext& device);

} // namespace phonesim
