#pragma once
// Getting a device root ready from the staged device image (host paths on both sides):
//  - a missing or empty root gets a copy of the whole image;
//  - otherwise every file of the image that the root lacks, or that is newer in the image
//    (a rebuilt extension, a new resource), is copied over it; everything the device made
//    itself (preferences, the photo library, app containers) is left alone.
// Copied files take the image's modification time, so the next run copies only what changed.
// Every path on the device side is resolved confined to the root: a link the device holds is
// read as the device reads it (inside the root) and a link at a target is replaced, so
// preparation never writes outside the root.
#include <filesystem>
#include <string>

struct DevicePreparation {
    bool ok = false;
    bool wasEmpty = false;
    int filesCopied = 0;
    std::string error;
};

DevicePreparation prepareDevice(const std::filesystem::path& image, const std::filesystem::path& root);
// Removes everything inside the root (not the root itself), for a clean start.
bool wipeDevice(const std::filesystem::path& root, std::string* error);
