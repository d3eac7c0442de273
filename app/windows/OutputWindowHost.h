#pragma once

#include "foundation/live/Connection.h"
#include "foundation/observable/ObservableValue.h"

#include <glm/vec2.hpp>
#include <memory>

namespace juce {
class ApplicationCommandTarget;
}

namespace quenlark::lumatrope {

class Fbo;

// What an output window needs of the application: the three steps of a frame, the
// settings it follows, the Live link and the application's commands. The application
// object implements it; tests drive windows with their own.
class OutputWindowHost {
  public:
    virtual ~OutputWindowHost() = default;

    // The frame, once per window tick: update before the window's surface is made current,
    // then render with the window's size and draw into the window's frame buffer with the
    // surface current.
    virtual void update() = 0;
    virtual void render(glm::ivec2 windowSize) = 0;
    virtual void draw(std::shared_ptr<Fbo> target) = 0;

    // Frames per second of every window's timer; 0 or less stops them.
    virtual foundation::ObservableValue<int>& getTargetFrameRate() = 0;
    // The measured frame rate, published every half second.
    virtual foundation::ObservableValue<float>& getAverageFps() = 0;
    virtual foundation::ObservableValue<bool>& getShowStatusFps() = 0;
    // The Live link: its status goes into the title, space keys go to the control surface.
    virtual foundation::Connection& getConnection() = 0;
    // Where the window's commands go on to (the quit command when the window is closed).
    virtual juce::ApplicationCommandTarget* getApplicationCommandTarget() = 0;
};

} // namespace quenlark::lumatrope
