#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "bmp_fixture.h"

namespace celvane::test {

// A scratch working directory holding a copy of the committed data/ folder (plates write all.bmp
// into the working directory).
class SpecimenFolder : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path source = std::filesystem::current_path() / "data";
    if (!std::filesystem::exists(source / "base.txt")) GTEST_SKIP() << "run from the project root";
    dir_ = std::make_unique<ScratchDir>();
    std::filesystem::copy(source, dir_->path() / "data", std::filesystem::copy_options::recursive);
  }
  void TearDown() override { dir_.reset(); }
  std::unique_ptr<ScratchDir> dir_;
};

}  // namespace celvane::test
