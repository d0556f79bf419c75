// Test hooks of the readers of outside bytes: how often they did their costly work.
#pragma once

namespace ReaderTesting {
// How many times a settings file has been parsed in this process.
unsigned long SettingsParses();
// How many pictures have passed every check and gone to a decoder in this process.
unsigned long PictureDecodes();
} // namespace ReaderTesting
