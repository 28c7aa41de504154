#pragma once

#include <QString>

#include <optional>

// Stands in for the application bundle: its information dictionary and its resources folder.
namespace BundleInfo {

// "CFBundleIdentifier" (the reverse-domain application id that also names the desktop entry, the
// icon and the metadata), "CFBundleShortVersionString", "CFBundleVersion",
// "NSHumanReadableCopyright"; none when the dictionary has no such key (a present value may still
// be empty).
std::optional<QString> lookup(const QString& key);

// The same, empty when unknown.
QString value(const QString& key);

// The application's resources folder: on macOS the bundle's; elsewhere "Resources" beside the
// executable, or share/pellora in the install prefix. None when neither exists.
std::optional<QString> resourcesPath();

// The path of a resource file inside the resources folder, when it exists.
std::optional<QString> resourcePath(const QString& name, const QString& subfolder);

// The source tree's resources folder, recorded at build time, for runs from a build folder: none
// unless the executable lies inside the build folder it was compiled in and has no resources
// folder of its own (an installed program has one, even where it was installed into the build
// folder).
std::optional<QString> sourceResourcesPath();

// Tests point the resources folder somewhere else; none restores the real lookup.
void setResourcesPathOverride(const std::optional<QString>& path);

} // namespace BundleInfo
