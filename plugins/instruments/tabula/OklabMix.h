#pragma once

#include <glm/vec3.hpp>

// The colour between a and b at t (0 gives a, 1 gives b), mixed in Oklab's cone space
// from colours raised to linear light; results are never negative.
glm::vec3 mixOklab(glm::vec3 a, glm::vec3 b, float t);
