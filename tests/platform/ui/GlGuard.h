#pragma once

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// OpenGL tests need a display with OpenGL. Where there is none they are skipped, unless
// REQUIRE_GL=1 says the run must check them (the CI runs under Xvfb), in which case they fail.
inline bool GlRequired() {
    const char *v = std::getenv("REQUIRE_GL");
    return v && std::strcmp(v, "1") == 0;
}

#define HF_GL_UNAVAILABLE(why)                                                                     \
    do {                                                                                           \
        if (GlRequired())                                                                          \
            FAIL() << "OpenGL is required (REQUIRE_GL=1) but not available: "                      \
                   << QString(why).toStdString();                                                  \
        GTEST_SKIP() << "no OpenGL: " << QString(why).toStdString();                               \
    } while (0)
