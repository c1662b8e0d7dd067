/*
 * Makes a throwaway certificate authority, a server certificate it signs and a separate
 * self-signed server certificate by running the openssl program four times through the shell. A
 * small extensions file is written first, because the signing step reads it. All files are written
 * into the given folder. The first failing command throws, which can leave earlier files behind.
 */
#include "testkit/local_certificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Short-lived P-256 keys: quick to make, and accepted by every client of ours.
constexpr const char* KEY_OPTIONS =
    "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7";
constexpr const char* SERVER_NAMES = "subjectAltName=DNS:localhost,IP:127.0.0.1";

// Single quotes keep a path with blanks as one shell argument.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

void Run(const std::string& command) {
    // The command's output is discarded, so a nonzero status is the only sign of failure. That
    // covers both openssl failing and the shell being unable to run it.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("openssl failed: " + command);
    }
}

} // namespace

LocalCertificates MakeLocalCertificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const LocalCertificates made{folder / "authority.pem", folder / "server.pem",
                                 folder / "server.key", folder / "untrusted.pem",
                                 folder / "untrusted.key"};
    const std::filesystem::path authorityKey = folder / "authority.key";
    const std::filesystem::path request = folder / "server.csr";
    const std::filesystem::path extensions = folder / "server.ext";
    // The signing step at the -extfile option reads these lines, so they must be on disk before it
    // runs. They mark the certificate as a server certificate that is not itself an authority.
    std::ofstream(extensions) << SERVER_NAMES << "\nbasicConstraints=CA:FALSE\n"
                              << "extendedKeyUsage=serverAuth\n";
    Run(std::string("openssl req -x509 ") + KEY_OPTIONS + " -keyout " + Quoted(authorityKey) +
        " -out " + Quoted(made.authority) + " -subj '/CN=Qelvari local authority'" +
        " -addext 'basicConstraints=critical,CA:TRUE'" +
        " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
    Run(std::string("openssl req ") + KEY_OPTIONS + " -keyout " + Quoted(made.key) + " -out " +
        Quoted(request) + " -subj '/CN=localhost'");
    // The -CAcreateserial option makes openssl write a serial-number file beside the authority's
    // certificate.
    Run("openssl x509 -req -days 7 -in " + Quoted(request) + " -CA " + Quoted(made.authority) +
        " -CAkey " + Quoted(authorityKey) + " -CAcreateserial -extfile " + Quoted(extensions) +
        " -out " + Quoted(made.certificate));
    // The untrusted certificate carries the same names as the signed one, so a client can only
    // tell them apart by whom it trusts.
    Run(std::string("openssl req -x509 ") + KEY_OPTIONS + " -keyout " + Quoted(made.untrustedKey) +
        " -out " + Quoted(made.untrustedCertificate) + " -subj '/CN=localhost' -addext '" +
        SERVER_NAMES + "'");
    return made;
}
