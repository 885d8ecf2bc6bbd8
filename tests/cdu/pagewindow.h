// A headless window of the default cdu size with the font sheets loaded, in which the
// pages draw: for tests that read where a page's texts stand from the draw trace.
#pragma once

#include "../d3d/d3dfixture.h"
#include "cdu/cdustate.h"
#include "cdu/pageframe.h"

class CduPageWindow : public D3dTest {
  protected:
    static constexpr int W = 790, H = 1150;

    void SetUp() override {
        D3dTest::SetUp();
        cdu::ResetCduState();
        ASSERT_TRUE(Open(W, H));
        ASSERT_TRUE(LoadFontSheets());
        cdu::SetPageWindow(&win_);
    }
    void TearDown() override {
        cdu::SetPageWindow(nullptr);
        D3dTest::TearDown();
    }
};
