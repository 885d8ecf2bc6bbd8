// A headless sprite window with its graphics context in a fresh working directory,
// resource files made of plain test pictures, and the draw trace of the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "../runtime/logfixture.h"
#include "d3d/display.h"
#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "d3d/resfile.h"
#include "d3d/textures.h"
#include "drawtrace.h"
#include "platform/images.h"
#include "platform/msgbox.h"
#include "platform/trace.h"

inline std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class D3dTest : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        ::setenv("COCKPIT_HEADLESS", "1", 1);
        d3d::ResetGraphicsForTest();
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.push_back(std::string(caption) + "|" + std::string(text));
        });
    }
    void TearDown() override {
        plat::SetTraceFile("");
        plat::SetMessageBoxSink(nullptr);
        LogInTempDir::TearDown();
    }

    // A window of the size with its context; false when either cannot be made.
    bool Open(int width, int height) {
        win_.x = 0;
        win_.y = 0;
        win_.width = width;
        win_.height = height;
        return d3d::CreateDisplayWindow(win_, "D3dTest") && d3d::InitDirect3D(win_) >= 0;
    }

    static std::string PngOf(const plat::Image& img) {
        testenv::TempDir tmp;
        EXPECT_TRUE(plat::SavePng(img, tmp / "p.png"));
        return testenv::ReadFile(tmp / "p.png");
    }

    // PNG bytes of a picture filled with one colour.
    static std::string SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        plat::Image img;
        img.width = w;
        img.height = h;
        for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
        return PngOf(img);
    }

    // A resource file of white 16 x 16 pictures of these names.
    static std::string PackOf(const std::vector<std::string>& names) {
        const std::string png = SolidPng(16, 16, 255, 255, 255);
        std::string file;
        for (const auto& n : names) d3d::AppendResRecord(file, n, Bytes(png));
        return file;
    }

    // A fresh context for the window (made on first use) under the configured "rot",
    // "customsize" and "customoffset", with the one picture as texture 0.
    void Reopen(int width, int height, const std::string& png) {
        d3d::ResetGraphicsForTest();
        win_.width = width;
        win_.height = height;
        if (win_.handle == nullptr) {
            ASSERT_TRUE(d3d::CreateDisplayWindow(win_, "D3dTest"));
        }
        ASSERT_GE(d3d::InitDirect3DRotated(win_), 0);
        std::string file;
        d3d::AppendResRecord(file, "Picture", Bytes(png));
        ASSERT_TRUE(Load(file));
    }

    bool Load(const std::string& fileBytes) {
        testenv::WriteFile(dir_ / "test.dat", fileBytes);
        return d3d::ReadResFile(win_.context, win_, dir_ / "test.dat");
    }

    // The 18 font sheets as plain pictures, loaded into the window's context and taken
    // by the fonts.
    bool LoadFontSheets() {
        std::vector<std::string> sheets;
        for (int e = 1; e <= 18; ++e) sheets.push_back(d3d::kFontSheetNames[e]);
        if (!Load(PackOf(sheets))) return false;
        d3d::InitFonts(win_.context);
        return true;
    }

    void StartTrace() {
        tracePath_ = dir_ / "trace.txt";
        plat::DeleteFile(tracePath_);
        plat::SetTraceFile(tracePath_);
    }
    // Ends the trace and reads it.
    drawtrace::Trace ReadDrawTrace() {
        plat::SetTraceFile("");
        return drawtrace::ReadTrace(tracePath_);
    }

    d3d::DisplayWindow win_;
    std::vector<std::string> boxes_;
    std::string tracePath_;
};
