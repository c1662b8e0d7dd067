#pragma once

#include <filesystem>

// Certificates for HTTPS servers on this machine, in PEM files: an authority made on the spot,
// a server certificate it signs for "localhost" and 127.0.0.1, and a self-signed one for the
// same names that no client trusts.
struct LocalCertificates {
    std::filesystem::path authority; // what a client is told to trust
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::filesystem::path untrustedCertificate;
    std::filesystem::path untrustedKey;
};

// Makes them in the folder with the openssl program; throws when that fails.
LocalCertificates MakeLocalCertificates(const std::filesystem::path& folder);
