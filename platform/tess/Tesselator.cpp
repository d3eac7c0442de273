/*
 * Wraps the GLU tessellator. The constructor makes one and registers the data variants of its
 * callbacks, so each callback gets the Run passed to gluTessBeginPolygon. addContour only copies
 * points. tesselate checks them and feeds every point as a Vertex owned by a local Run. Through
 * the callbacks, the Run gathers triangle indices and the first error. Its vertices, the contour
 * points followed by any crossing points, are then copied out as floats.
 */
#include "platform/tess/Tesselator.h"

#include <GL/glu.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace quenlark::lumatrope {

// A point handed to the tessellator: its coordinates stay put until the polygon ends.
struct Tesselator::Vertex {
    GLdouble coordinates[3];
    // Its position in Run::vertices, which onVertex emits as a triangle index.
    std::uint32_t index;
};

// What one triangulation collects through the callbacks.
struct Tesselator::Run {
    // A deque, because push_back never moves earlier elements; the tessellator keeps pointers to
    // them, and onCombine appends more while it runs.
    std::deque<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // The first error reported, or 0 when none was.
    GLenum error = 0;

    Vertex* add(GLdouble x, GLdouble y) {
        // The index is the size before the push, so vertices[i].index == i; z is 0, in the plane
        // of the +z normal.
        vertices.push_back({{x, y, 0.0}, static_cast<std::uint32_t>(vertices.size())});
        return &vertices.back();
    }
};

namespace {

GLUtesselator* native(const std::shared_ptr<void>& tesselator) {
    return static_cast<GLUtesselator*>(tesselator.get());
}

// Odd, and any value outside the enum, fall through to the odd rule.
GLdouble gluWindingRule(WindingRule rule) {
    switch (rule) {
    case WindingRule::NonZero:
        return GLU_TESS_WINDING_NONZERO;
    case WindingRule::Positive:
        return GLU_TESS_WINDING_POSITIVE;
    case WindingRule::Negative:
        return GLU_TESS_WINDING_NEGATIVE;
    case WindingRule::AbsGeqTwo:
        return GLU_TESS_WINDING_ABS_GEQ_TWO;
    case WindingRule::Odd:
        break;
    }
    return GLU_TESS_WINDING_ODD;
}

// Begin and end are ignored: with the edge-flag callback set, output is plain triangles, read from
// the vertex order three at a time.
void GLAPIENTRY onBegin(GLenum, void*) {}

void GLAPIENTRY onVertex(void* vertex, void* run) {
    static_cast<Tesselator::Run*>(run)->indices.push_back(static_cast<Tesselator::Vertex*>(vertex)->index);
}

void GLAPIENTRY onEnd(void*) {}

// Asking for edge flags makes the tessellator hand out separate triangles only, never
// fans or strips.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

// A vertex where two edges cross, needed for contours that cross themselves.
void GLAPIENTRY onCombine(GLdouble coordinates[3], void* [4], GLfloat[4], void** result, void* run) {
    *result = static_cast<Tesselator::Run*>(run)->add(coordinates[0], coordinates[1]);
}

void GLAPIENTRY onError(GLenum error, void* run) {
    auto* collected = static_cast<Tesselator::Run*>(run);
    // Only the first error is kept; later ones do not overwrite it.
    if (collected->error == 0)
        collected->error = error;
}

template <typename Callback>
void setCallback(GLUtesselator* tesselator, GLenum which, Callback callback) {
    gluTessCallback(tesselator, which, reinterpret_cast<_GLUfuncptr>(callback));
}

} // namespace

Tesselator::Tesselator() {
    GLUtesselator* made = gluNewTess();
    if (made == nullptr)
        throw std::runtime_error("Could not create tesselator");
    // gluDeleteTess runs when the last owner of the shared pointer releases it.
    tesselator = std::shared_ptr<void>(
        made, [](void* pointer) { gluDeleteTess(static_cast<GLUtesselator*>(pointer)); });
    setCallback(made, GLU_TESS_BEGIN_DATA, onBegin);
    setCallback(made, GLU_TESS_VERTEX_DATA, onVertex);
    setCallback(made, GLU_TESS_END_DATA, onEnd);
    setCallback(made, GLU_TESS_EDGE_FLAG_DATA, onEdgeFlag);
    setCallback(made, GLU_TESS_COMBINE_DATA, onCombine);
    setCallback(made, GLU_TESS_ERROR_DATA, onError);
}

Tesselator::~Tesselator() = default;

// Reads 2 * count floats; a count of 0 or less adds an empty contour.
void Tesselator::addContour(const float* points, int count) {
    std::vector<glm::vec2> contour;
    for (int i = 0; i < count; ++i)
        contour.emplace_back(points[2 * i], points[2 * i + 1]);
    contours.push_back(std::move(contour));
}

std::pair<std::vector<glm::vec2>, std::vector<std::uint32_t>> Tesselator::tesselate(WindingRule rule) {
    // The GLU tessellator crashes on a NaN coordinate.
    for (const auto& contour : contours) {
        for (glm::vec2 point : contour) {
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                throw std::runtime_error("Tessellation failed: a coordinate is not finite");
        }
    }
    GLUtesselator* tess = native(tesselator);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, gluWindingRule(rule));
    // A fixed +z normal keeps the sign of winding numbers, which the Positive and Negative rules
    // depend on, tied to the xy plane.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    Run run;
    gluTessBeginPolygon(tess, &run);
    for (const auto& contour : contours) {
        gluTessBeginContour(tess);
        for (glm::vec2 point : contour) {
            Vertex* vertex = run.add(point.x, point.y);
            gluTessVertex(tess, vertex->coordinates, vertex);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // A leftover of one or two indices is treated as failure too.
    if (run.error != 0 || run.indices.size() % 3 != 0)
        throw std::runtime_error(std::string("Tessellation failed: ") +
                                 reinterpret_cast<const char*>(gluErrorString(run.error)));

    // Every vertex is copied, including ones that no triangle uses, so indices stay valid.
    std::vector<glm::vec2> vertices;
    for (const Vertex& vertex : run.vertices)
        vertices.emplace_back(static_cast<float>(vertex.coordinates[0]),
                              static_cast<float>(vertex.coordinates[1]));
    return {std::move(vertices), std::move(run.indices)};
}

} // namespace quenlark::lumatrope
