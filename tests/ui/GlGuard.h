#pragma once

// Tests that need OpenGL (canvas pixels, window grabs) run only where there is a display with
// an OpenGL context. Elsewhere they are skipped, unless REQUIRE_GL=1 says the environment must
// have one (as CI does under a virtual display): then the missing context is a failure.

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace hf::test {

// Why OpenGL cannot be used here, or nothing when it can.
inline std::optional<std::string> GlUnavailableReason()
{
    if (!QGuiApplication::instance())
        return "no QGuiApplication";
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        return "no display (Qt platform \"" + platform.toStdString() + "\")";
    QOpenGLContext context;
    if (!context.create())
        return "no OpenGL context can be created";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return "the OpenGL context cannot be made current";
    context.doneCurrent();
    return std::nullopt;
}

inline bool GlRequired()
{
    const char *value = std::getenv("REQUIRE_GL");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace hf::test

// First statement of a GL test: skips it without OpenGL, fails it when REQUIRE_GL=1.
#define HF_REQUIRE_GL()                                                                            \
    do {                                                                                           \
        if (const auto hfGlReason = ::hf::test::GlUnavailableReason()) {                           \
            if (::hf::test::GlRequired())                                                          \
                FAIL() << "OpenGL required (REQUIRE_GL=1) but " << *hfGlReason;                    \
            else                                                                                   \
                GTEST_SKIP() << "OpenGL not available: " << *hfGlReason;                           \
        }                                                                                          \
    } while (false)

// For a test that found out itself that OpenGL cannot draw (the canvas would not start): skips
// it, or fails it when REQUIRE_GL=1. why is a QString or anything QString takes.
#define HF_GL_UNAVAILABLE(why)                                                                     \
    do {                                                                                           \
        if (::hf::test::GlRequired())                                                              \
            FAIL() << "OpenGL is required (REQUIRE_GL=1) but not available: "                      \
                   << QString(why).toStdString();                                                  \
        GTEST_SKIP() << "no OpenGL: " << QString(why).toStdString();                               \
    } while (0)
