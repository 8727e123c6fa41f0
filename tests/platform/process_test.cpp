#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

TEST(Image, AppendedBlockStartsWhereTheImageEnds) {
    test_support::ScratchDir dir;
    const std::string self = host::own_program_path();
    ASSERT_TRUE(fs::exists(self));
    const auto size = static_cast<std::int64_t>(fs::file_size(self));
    EXPECT_EQ(host::own_image_end(), size);

    const fs::path copy = dir / "copy";
    fs::copy_file(self, copy);
    {
        std::ofstream out(copy, std::ios::binary | std::ios::app);
        out << "APPENDED BLOCK";
    }
    EXPECT_EQ(host::image_end(copy.string()), size);

    test_support::write_file(dir / "not-elf", "#!/bin/sh\n");
    EXPECT_EQ(host::image_end((dir / "not-elf").string()), -1);
    EXPECT_EQ(host::image_end((dir / "missing").string()), -1);
}
