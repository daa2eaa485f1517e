// The file primitives and bit functions of the native library.
#include "native/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native/bits.h"
#include "tests/support/scratch_dir.h"

using native::BIT_AND;
using native::BIT_OR;
using native::Files;

namespace {

class FilesTest : public testing::Test {
protected:
    support::ScratchDir dir;

    Files files;
};

TEST_F(FilesTest, MissingFileFailsAndRecordsTheSystemError) {
    EXPECT_EQ(files.F_OPEN("NOFILE.QB6"), -1);
    EXPECT_EQ(files.last_error(), ENOENT);
    EXPECT_FALSE(files.F_EXIST("NOFILE.QB6"));
}

TEST_F(FilesTest, ExistClosesWhatItOpened) {
    dir.write("HERE", "x");
    const int probe = ::open("HERE", O_RDONLY);
    ::close(probe);
    EXPECT_TRUE(files.F_EXIST("HERE"));
    // The lowest free descriptor is the one F_EXIST used: it was given back.
    const int again = ::open("HERE", O_RDONLY);
    EXPECT_EQ(again, probe);
    ::close(again);
}

TEST_F(FilesTest, OpenModesGiveTheAccessAsked) {
    struct Case {
        std::optional<std::int64_t> mode;
        bool can_read, can_write;
    };
    const Case cases[] = {
        {std::nullopt, true, true},  // the default is read and write
        {0, true, false},
        {1, false, true},
        {2, true, true},
        {65536 + 0, true, false},    // only the low 16 bits count
        {0x40 | 2, true, true},      // sharing bits above the access code are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? std::to_string(*c.mode) : "default");
        dir.write("DATA", "abc");
        const int h = files.F_OPEN("DATA", c.mode);
        ASSERT_GE(h, 0);
        EXPECT_EQ(files.F_READB(h) == 'a', c.can_read);
        EXPECT_EQ(files.F_WRITEB(h, 'z') == 1, c.can_write);
        EXPECT_TRUE(files.F_CLOSE(h));
    }
    EXPECT_EQ(files.F_OPEN("DATA", 3), -1);
    EXPECT_EQ(files.last_error(), EINVAL);
}

TEST_F(FilesTest, DescriptorBeyondSixteenBitsIsRefused) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    constexpr rlim_t needed = 32800;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = needed;
        limit.rlim_max = std::max(limit.rlim_max, needed);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) GTEST_SKIP() << "cannot raise the descriptor limit";
    }
    // Fill every descriptor up to 32767, so the next open lands above it.
    dir.write("F", "");
    std::vector<int> held;
    for (int fd = 0; fd < INT16_MAX;) {
        fd = ::open("F", O_RDONLY);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    EXPECT_EQ(files.F_OPEN("F"), -1);
    EXPECT_EQ(files.last_error(), EMFILE);
    EXPECT_EQ(files.F_CREATE("G"), -1);
    EXPECT_FALSE(files.F_EXIST("F"));
    const int next = ::open("F", O_RDONLY);  // the refused descriptor was given back
    EXPECT_EQ(next, INT16_MAX + 1);
    ::close(next);
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(FilesTest, ReadPastTheEndRepeatsTheLastByteOfAnyFile) {
    dir.write("EMPTY", "");
    dir.write("THREE", "\x01\xFE\x7F");
    const int empty = files.F_OPEN("EMPTY");
    EXPECT_EQ(files.F_READB(empty), 32);  // nothing read yet on this library state

    const int three = files.F_OPEN("THREE");
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(files.F_READB(three));
    EXPECT_EQ(got, (std::vector<int>{1, 254, 127, 127, 127}));
    // The cell is shared: the end of another file gives the same byte.
    EXPECT_EQ(files.F_READB(empty), 127);
    files.F_CLOSE(three);
    files.F_CLOSE(empty);
}

TEST_F(FilesTest, ReadErrorGivesMinusOneAndKeepsTheCell) {
    dir.write("ONE", "A");
    const int h = files.F_OPEN("ONE");
    EXPECT_EQ(files.F_READB(h), 'A');
    files.F_CLOSE(h);
    const int writer = files.F_OPEN("ONE", 1);
    EXPECT_EQ(files.F_READB(writer), -1);
    EXPECT_EQ(files.last_error(), EBADF);
    EXPECT_EQ(files.F_READB(-1), -1);
    files.F_CLOSE(writer);
    const int again = files.F_OPEN("ONE");
    files.F_SEEK(again, 1);
    EXPECT_EQ(files.F_READB(again), 'A');  // at the end: the cell still holds the last good byte
    files.F_CLOSE(again);
}

TEST_F(FilesTest, BytesGoStraightToTheFilePosition) {
    // No buffering: after each byte the descriptor has moved by exactly one,
    // so another primitive can carry on from there.
    const int h = files.F_CREATE("IMAGE.QB6");
    ASSERT_GE(h, 0);
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(files.F_WRITEB(h, 0x100 + n), 1);  // low 8 bits only
        EXPECT_EQ(support::position(h), n + 1);
    }
    ASSERT_TRUE(files.F_TOP(h));
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(files.F_READB(h), n);
        EXPECT_EQ(support::position(h), n + 1);
    }
    files.F_CLOSE(h);
    EXPECT_EQ(dir.text("IMAGE.QB6").size(), 128u);
}

TEST_F(FilesTest, CreateEmptiesAnExistingFile) {
    dir.write("OLD.QB6", std::string(300, 'x'));
    const int h = files.F_CREATE("OLD.QB6");
    ASSERT_GE(h, 0);
    files.F_WRITEB(h, 'n');
    files.F_CLOSE(h);
    EXPECT_EQ(dir.text("OLD.QB6"), "n");
}

TEST_F(FilesTest, CreateWithTheReadOnlyAttribute) {
    const int h = files.F_CREATE("RO", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(files.F_WRITEB(h, 'w'), 1);  // the new handle still writes
    files.F_CLOSE(h);
    struct stat st {};
    ASSERT_EQ(::stat("RO", &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(dir.text("RO"), "w");
}

TEST_F(FilesTest, CreateInAMissingDirectoryFails) {
    EXPECT_EQ(files.F_CREATE("no/such/dir/FILE"), -1);
    EXPECT_EQ(files.last_error(), ENOENT);
}

TEST_F(FilesTest, WriteFailureGivesZero) {
    dir.write("RONLY", "r");
    const int h = files.F_OPEN("RONLY", 0);
    EXPECT_EQ(files.F_WRITEB(h, 'x'), 0);
    EXPECT_EQ(files.last_error(), EBADF);
    files.F_CLOSE(h);
    EXPECT_EQ(dir.text("RONLY"), "r");
}

TEST_F(FilesTest, CloseOfNoFileIsAHarmlessFailure) {
    EXPECT_FALSE(files.F_CLOSE(-1));
    EXPECT_EQ(files.last_error(), EBADF);
    EXPECT_FALSE(files.F_CLOSE(65535));  // the same handle in 16 bits

    dir.write("F", "");
    const int h = files.F_OPEN("F");
    EXPECT_TRUE(files.F_CLOSE(h));
    EXPECT_FALSE(files.F_CLOSE(h));
}

TEST_F(FilesTest, SeekOrigins) {
    dir.write("DIGITS", "0123456789");
    const int h = files.F_OPEN("DIGITS");
    struct Case {
        std::int64_t offset;
        std::optional<std::int64_t> origin;
        bool ok;
        int next;  // the byte read after the seek
    };
    const Case cases[] = {
        {3, std::nullopt, true, '3'},
        {2, 1, true, '6'},              // from just after the '3'
        {-1, 2, true, '9'},
        {0, 0, true, '0'},
        {(1LL << 32) + 5, 0, true, '5'},  // the offset is 32-bit
        {-20, 1, false, '6'},           // before the start: position unchanged
        {0, 3, false, '7'},             // no such origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(files.F_SEEK(h, c.offset, c.origin), c.ok);
        EXPECT_EQ(files.F_READB(h), c.next);
    }
    EXPECT_TRUE(files.F_TOP(h));
    EXPECT_EQ(files.F_READB(h), '0');
    files.F_CLOSE(h);
    EXPECT_FALSE(files.F_TOP(h));
    EXPECT_FALSE(files.F_SEEK(h, 0));
    EXPECT_EQ(files.last_error(), EBADF);
}

TEST(BitFunctions, WorkOnSixteenBitsAndAreSigned) {
    static_assert(BIT_AND(40000, 65535) == -25536);
    static_assert(BIT_AND(40000, 65535) + 65536 == 40000);
    static_assert(BIT_OR(0, 128) == 128);
    static_assert(BIT_OR(0x8000, 0) == -32768);
    static_assert(BIT_OR(65536, 1) == 1);
    static_assert(BIT_AND(-1, 3) == 3);
    static_assert(BIT_AND(0x1FFFF, 0x10000 | 0xFF) == 0xFF);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_GE(BIT_AND(byte, 31), 0);
        EXPECT_LE(BIT_AND(byte, 31), 31);
    }
}

}  // namespace
