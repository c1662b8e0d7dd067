#include "tarn/platform/child_process.h"
#include "tarn/platform/unique_fd.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Whether the started program finds the descriptor open in itself.
bool ChildSeesDescriptor(int childFd, const std::vector<tarn::ChildProcess::FdMapping>& fds) {
    const std::string check = "[ -e /proc/self/fd/" + std::to_string(childFd) + " ]";
    std::unique_ptr<tarn::ChildProcess> child = tarn::ChildProcess::Spawn({"sh", "-c", check}, fds);
    if (!child) {
        ADD_FAILURE() << "sh did not start";
        return false;
    }
    child->End(std::chrono::seconds(10));
    return child->ExitCode() == 0;
}

// A library's descriptor opened without close-on-exec (libcurl's wake-up socket pair) must not
// reach a browser that another thread starts meanwhile; the descriptors handed over must.
TEST(ChildProcess, InheritsOnlyTheDescriptorsHandedOver) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const tarn::UniqueFd readEnd(pipeFds[0]);
    const tarn::UniqueFd leaked(pipeFds[1]);
    // Far above the handed-over numbers, as the library's would be.
    const tarn::UniqueFd highLeak(::fcntl(leaked.Get(), F_DUPFD, 40));
    ASSERT_TRUE(highLeak);
    const std::vector<tarn::ChildProcess::FdMapping> handedOver = {{readEnd.Get(), 3},
                                                                   {readEnd.Get(), 4}};
    struct Case {
        int childFd;
        bool expected;
    };
    const Case cases[] = {{3, true}, {4, true}, {highLeak.Get(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childFd);
        EXPECT_EQ(ChildSeesDescriptor(c.childFd, handedOver), c.expected);
    }
}

} // namespace
