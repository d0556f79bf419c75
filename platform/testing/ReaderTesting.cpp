// Test hooks of the readers: counts of settings parses and picture decodes.
#include "testing/ReaderTesting.h"

#include "testing/Probes.h"

#include <atomic>

namespace {
std::atomic<unsigned long> Parses{0};
std::atomic<unsigned long> Decodes{0};
} // namespace

void TestProbes::RegistryParsed() {
    ++Parses;
}

void TestProbes::PictureDecoded() {
    ++Decodes;
}

unsigned long ReaderTesting::SettingsParses() {
    return Parses.load();
}

unsigned long ReaderTesting::PictureDecodes() {
    return Decodes.load();
}
