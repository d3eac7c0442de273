#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

// How a clip's frame is fitted into a track's picture.
enum class StretchMode : int {
    Fit = 0,     // the whole frame visible, centred
    Fill = 1,    // the picture covered, the frame cropped
    Stretch = 2, // the frame stretched onto the whole picture
    Native = 3,  // frame pixels one to one, centred
};

// The rectangle (x0, y0, x1, y1) in target pixels that a frame of `source` size takes in
// a target of `target` size. A mode read from a peer or a setting is the stored number as
// it stands (StretchMode(value)); one outside 0..3 places the frame as Native does, as the
// rotating pass treats such a mode.
glm::vec4 stretchRect(glm::vec2 source, glm::vec2 target, StretchMode mode);

// stretchRect in Fit mode.
glm::vec4 fitRect(glm::vec2 source, glm::vec2 target);
