// What calmview-batch prints: a bar redrawn in place on a terminal, plain lines otherwise,
// failures as "NAME: message" either way, and the summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "progress_display.h"

namespace {

using calmview::batch::ProgressDisplay;

std::string ShowOneWrittenAndOneFailed(bool terminal) {
    std::FILE *out = std::tmpfile();
    {
        ProgressDisplay display(out, terminal, 3);
        display.Started("a.jpg");
        display.Written("a.jpg", "NoFlick/a.jpg");
        display.Started("b.jpg");
        display.Failed("b.jpg", "cannot read the JPEG file: Not JPEG");
        display.Summary(true);
        EXPECT_EQ(display.WrittenCount(), 1u);
        EXPECT_EQ(display.FailedCount(), 1u);
    }
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    return text;
}

TEST(ProgressDisplay, PlainLinesWhenNotATerminal) {
    const std::string text = ShowOneWrittenAndOneFailed(false);
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_NE(text.find("[1/3] a.jpg -> NoFlick/a.jpg\n"), std::string::npos) << text;
    EXPECT_NE(text.find("b.jpg: cannot read the JPEG file: Not JPEG\n"), std::string::npos);
    EXPECT_NE(text.find("calmview-batch: 1 written, 1 failed, 1 not started (stopped), "),
              std::string::npos)
        << text;
}

TEST(ProgressDisplay, BarRedrawnInPlaceOnATerminal) {
    const std::string text = ShowOneWrittenAndOneFailed(true);
    // The bar after the first file: a third done, the rate, the time left, the current file.
    EXPECT_NE(text.find("\r\033[K[########................] 1/3 "), std::string::npos) << text;
    EXPECT_NE(text.find(" left "), std::string::npos) << text;
    // A failure clears the bar first, so its line stands alone.
    EXPECT_NE(text.find("\r\033[Kb.jpg: cannot read the JPEG file: Not JPEG\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("a.jpg -> "), std::string::npos) << "no per-file lines on a terminal";
    EXPECT_NE(text.find("\r\033[Kcalmview-batch: 1 written, 1 failed"), std::string::npos);
}

} // namespace
