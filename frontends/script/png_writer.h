// Writes the screen as a PNG, one pixel per screen pixel.
#pragma once
#include <string>

namespace wv {

class VideoAdapter;

// false when the file cannot be written.
bool WriteScreenPng(const VideoAdapter& video, const std::string& path);

}  // namespace wv
