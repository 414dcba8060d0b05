#pragma once
// A headless window for scene tests drawn in the test's own process: the session switched to
// headless on the fixed clock, without input file or screenshots, and put back when the scene ends.
#include "platform/Session.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace scenetest {

class HeadlessScene {
  public:
    HeadlessScene() = default;
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;
    ~HeadlessScene() { close(); }

    // Starts the video and creates the window; a failed start fails the test.
    void open(int32_t width, int32_t height) {
        saved_ = plat::session();
        plat::SessionOptions s = saved_;
        s.headless = true;
        s.fixedClock = true;
        s.inputFile.clear();
        s.screenshots.clear();
        plat::setSession(s);
        open_ = true;
        std::string error;
        ASSERT_TRUE(plat::startVideo(error)) << error;
        window_ = plat::Window::create(width, height, false);
        ASSERT_TRUE(window_);
    }
    void close() {
        if (!open_)
            return;
        open_ = false;
        window_.reset();
        plat::stopVideo();
        plat::setSession(saved_);
    }
    // The next presented frame is written to the path.
    void shootNextFrame(const std::string& path) {
        plat::SessionOptions withShot = plat::session();
        withShot.screenshots.emplace(window_->frameNumber(), path);
        plat::setSession(withShot);
    }
    plat::Window& window() { return *window_; }

  private:
    std::unique_ptr<plat::Window> window_;
    plat::SessionOptions saved_;
    bool open_ = false;
};

} // namespace scenetest
