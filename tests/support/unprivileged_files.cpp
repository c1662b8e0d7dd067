/*
 * Reads the thread's capability sets with capget, clears three permission-override bits from the
 * effective set alone, and applies the result with capset; the destructor puts the saved sets
 * back. Because the permitted set is untouched, the thread may raise those bits again on restore.
 */
#include "support/unprivileged_files.h"

#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace test {

namespace {

__user_cap_header_struct Header() {
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

void SetCapabilities(__user_cap_data_struct* data) {
    __user_cap_header_struct header = Header();
    if (::syscall(SYS_capset, &header, data) != 0) {
        throw std::runtime_error("capset failed");
    }
}

} // namespace

UnprivilegedFiles::UnprivilegedFiles() {
    __user_cap_header_struct header = Header();
    if (::syscall(SYS_capget, &header, m_saved) != 0) {
        throw std::runtime_error("capget failed");
    }
    // Version 3 spreads the sets over _LINUX_CAPABILITY_U32S_3 words; CAP_TO_INDEX picks the word
    // and CAP_TO_MASK the bit inside it.
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) {
        reduced[i] = m_saved[i];
    }
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    SetCapabilities(reduced);
}

UnprivilegedFiles::~UnprivilegedFiles() {
    __user_cap_header_struct header = Header();
    ::syscall(SYS_capset, &header, m_saved);
}

} // namespace test
