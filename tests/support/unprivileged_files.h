#pragma once

#include <linux/capability.h>

namespace test {

// While it lives, file permissions bind the calling thread even when it runs as root (as CI
// does): the capabilities that override them are taken out of its effective set and given back
// afterwards. Without those capabilities it changes nothing.
class UnprivilegedFiles {
public:
    UnprivilegedFiles();
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3]{};
};

} // namespace test
