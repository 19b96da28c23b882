#include "NEVO_DRAW/src/VisualCamera.h"

#include <cfloat>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Utils/GlmFinite.h"

namespace nevo::draw {

namespace {

constexpr float EPSILON = FLT_EPSILON;

glm::quat TurnAbout(const glm::vec3& axis, float angle)
{
    return glm::rotate(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), angle, axis);
}

// Shortest-arc rotation between two unit vectors; a half turn about a perpendicular axis when opposed.
glm::quat ShortestArc(const glm::vec3& from, const glm::vec3& to)
{
    const float c = glm::dot(from, to);
    if (c >= 1.0f - EPSILON) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    if (c < -1.0f + EPSILON) {
        glm::vec3 axis = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), from);
        if (glm::dot(axis, axis) < EPSILON) {
            axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), from);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const float s = std::sqrt(2.0f * (1.0f + c));
    const glm::vec3 v = glm::cross(from, to) / s;
    return glm::quat(s * 0.5f, v.x, v.y, v.z);
}

using glm_ext::IsFinite;

// Reads one 12-byte vector; keeps target when the stream cannot supply all of it.
bool ReadVector(std::istream& stream, glm::vec3& target)
{
    glm::vec3 value;
    if (!stream.read(reinterpret_cast<char*>(&value), sizeof(value))) {
        return false;
    }
    target = value;
    return true;
}

// The direction of a finite vector of any size, taken in double precision so that huge components
// neither overflow nor turn into NaN; zero for the zero vector.
glm::vec3 Direction(const glm::vec3& v)
{
    const glm::dvec3 precise(v);
    const double length = glm::length(precise);
    return length > 0.0 ? glm::vec3(precise / length) : glm::vec3(0.0f);
}

bool GivesFiniteView(const glm::vec3& position, const glm::vec3& backward, const glm::vec3& up)
{
    const glm::mat4 view = glm::lookAtRH(position, position - backward, up);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (!std::isfinite(view[column][row])) return false;
        }
    }
    return true;
}

}  // namespace

VisualCamera::VisualCamera()
{
    UpdateCameraSpace();
}

void VisualCamera::CopyView(const VisualCamera& other)
{
    position_ = other.position_;
    backward_ = other.backward_;
    up_ = other.up_;
    view_ = other.view_;
}

void VisualCamera::SetPosition(const glm::vec3& position)
{
    position_ = position;
    UpdateCameraSpace();
}

void VisualCamera::Move(const glm::vec3& offset)
{
    position_ += offset;
    UpdateCameraSpace();
}

void VisualCamera::Dolly(float distance)
{
    Move(GetForward() * distance);
}

void VisualCamera::Crab(float distance)
{
    Move(GetRight() * distance);
}

void VisualCamera::Boom(float distance)
{
    Move(up_ * distance);
}

void VisualCamera::Rotate(const glm::quat& rotation)
{
    backward_ = rotation * backward_;
    up_ = rotation * up_;
    UpdateCameraSpace();
}

void VisualCamera::Pan(float angle)
{
    Rotate(TurnAbout(up_, angle));
}

void VisualCamera::Tilt(float angle)
{
    Rotate(TurnAbout(GetRight(), angle));
}

void VisualCamera::Roll(float angle)
{
    Rotate(TurnAbout(backward_, angle));
}

void VisualCamera::LookAt(const glm::vec3& target, const glm::vec3& up)
{
    if (glm::distance(target, position_) <= EPSILON) {
        return;
    }
    backward_ = glm::normalize(position_ - target);
    glm::vec3 side = glm::cross(up, backward_);
    // An up hint along the new view axis defines no side: fall back to the present up axis, then to any
    // axis across the view, so that the camera always keeps a usable frame.
    if (glm::length(side) <= EPSILON) {
        side = glm::cross(up_, backward_);
    }
    if (glm::length(side) <= EPSILON) {
        const glm::vec3 across = std::abs(backward_.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        side = glm::cross(across, backward_);
    }
    up_ = glm::normalize(glm::cross(backward_, side));
    UpdateCameraSpace();
}

void VisualCamera::SetPositionAndLookAt(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up)
{
    position_ = position;
    if (glm::distance(target, position_) <= EPSILON) {
        // Nothing to aim at, but the view must follow the new eye point.
        UpdateCameraSpace();
        return;
    }
    LookAt(target, up);
}

void VisualCamera::LookInDirection(const glm::vec3& direction)
{
    if (glm::length(direction) <= EPSILON) {
        return;
    }
    const glm::quat turn = ShortestArc(GetForward(), glm::normalize(direction));
    backward_ = turn * backward_;
    up_ = turn * up_;
    UpdateCameraSpace();
}

void VisualCamera::AlignUpVector(const glm::vec3& v)
{
    if (glm::length(v) <= EPSILON) {
        return;
    }
    if (std::abs(glm::dot(backward_, v)) >= 0.9999f) {
        return;
    }
    up_ = glm::normalize(glm::cross(glm::cross(backward_, v), backward_));
    UpdateCameraSpace();
}

void VisualCamera::Reset()
{
    SetPosition(glm::vec3(2.0f, 2.0f, 2.0f));
    LookAt(glm::vec3(0.0f), up_);
    UpdateCameraSpace();
}

void VisualCamera::WriteToStream(std::ostream& stream) const
{
    stream.write(reinterpret_cast<const char*>(&position_), sizeof(position_));
    stream.write(reinterpret_cast<const char*>(&backward_), sizeof(backward_));
    stream.write(reinterpret_cast<const char*>(&up_), sizeof(up_));
}

void VisualCamera::ReadFromStream(std::istream& stream)
{
    glm::vec3 position = position_;
    const bool havePosition = ReadVector(stream, position) && IsFinite(position);
    glm::vec3 backward = backward_;
    glm::vec3 up = up_;
    const bool haveAxes = ReadVector(stream, backward) && ReadVector(stream, up);
    const bool usable = haveAxes && IsFinite(backward) && IsFinite(up) && glm::length(Direction(backward)) > EPSILON &&
                        glm::length(glm::cross(Direction(up), Direction(backward))) > EPSILON;
    if (usable) {
        // Axes that are finite but so long (or short) that the view's maths overflows count by their
        // direction.
        const bool overflowing = !std::isfinite(glm::dot(backward, backward)) || !std::isfinite(glm::dot(up, up));
        if (overflowing || !GivesFiniteView(havePosition ? position : position_, backward, up)) {
            backward = Direction(backward);
            up = Direction(up);
        }
        backward_ = backward;
        up_ = up;
    }
    // A position so far out that no finite view looks from it is not taken either.
    if (havePosition && GivesFiniteView(position, backward_, up_)) {
        position_ = position;
    }
    UpdateCameraSpace();
}

void VisualCamera::SubscribeChange(const std::function<void()>& callback)
{
    subscribers_.push_back(callback);
}

void VisualCamera::UpdateCameraSpace()
{
    // From the axes and the position, in double: the point one unit ahead that a look-at takes would be
    // rounded far from the origin and turn the view by as much as a few tenths of a degree.
    glm::dmat4 view = glm::lookAtRH(glm::dvec3(0.0), -glm::dvec3(backward_), glm::dvec3(up_));
    view[3] = glm::dvec4(-(glm::dmat3(view) * glm::dvec3(position_)), 1.0);
    view_.mat = glm::mat4(view);
    view_.inv = glm::mat4(glm::inverse(view));
    // By index over the subscribers present now: one that subscribes from inside its call is heard from
    // the next recomputation on, and the list may grow without invalidating this walk.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::function<void()> subscriber = subscribers_[i];
        if (subscriber) {
            subscriber();
        }
    }
}

}  // namespace nevo::draw
