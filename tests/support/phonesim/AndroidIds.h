#pragma once

#include <cstdint>

// The Android users and groups the device's files and shell appear under.
namespace phonesim::android {

constexpr uint32_t rootId = 0;
constexpr uint32_t systemId = 1000;
constexpr uint32_t mediaRwId = 1023;
constexpr uint32_t shellId = 2000;
constexpr uint32_t everybodyId = 9997;
// The app that owns the shared storage's files, as the FUSE daemon shows them.
constexpr uint32_t storageOwnerId = 10123;
constexpr uint32_t storageGroupId = mediaRwId;

} // namespace phonesim::android
