#pragma once

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

// Small arithmetic shared by several effects.

// Turns a vector counter-clockwise by `angle` radians: columns (cos, sin) and (-sin, cos).
glm::mat2 rotationMatrix(float angle);

// Turns a vector clockwise by `angle` radians (the transpose of `rotationMatrix`).
glm::vec2 turnedClockwise(glm::vec2 v, float angle);

// A crossfade between two of four modes: component i is (1 - t when a is i) + (t when b is i).
glm::vec4 modeMixWeights(int a, int b, float t);

// One channel of an HSL colour, h the hue shifted for that channel (wrapped once into 0..1).
float hueToChannel(float p, float q, float h);

// An HSL colour (all in 0..1) as RGB with alpha a.
glm::vec4 hslToRgb(float h, float s, float l, float a);

// True when turning from p to q about c is counter-clockwise by less than half a turn.
bool isCounterClockwise(glm::vec2 p, glm::vec2 c, glm::vec2 q);

// 1 + (x - 1)^5: fast start, gentle arrival at 1.
float easeOutQuint(float x);

// The smooth step of every effect: t = clamp((x - e0) / (e1 - e0), 0, 1), t²(3 - 2t).
// Reversed edges (e0 > e1) fall from 1 to 0; equal edges are a step, 0 below the edge
// and 1 from it on. The effect shaders carry the same function as "smoothStep".
float smoothStep(float edge0, float edge1, float x);
