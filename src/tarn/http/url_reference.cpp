/*
 * Resolves a link found in a page against the page's URL. Both texts are cut into views of scheme,
 * authority, path, query and fragment. The reference's pieces replace the base's from the first
 * piece it has, and a merged path loses its dot segments. Only a result that the URL parser reads
 * as http or https, with a host after "//", is returned.
 */
#include "tarn/http/url_reference.h"

#include "tarn/http/url_parts.h"

#include <algorithm>
#include <cctype>

namespace tarn {

namespace {

// The pieces of a URL or a reference; each piece keeps its delimiters ("//", "?", "#").
struct UriPieces {
    std::string_view scheme; // with its ":"
    std::string_view authority;
    std::string_view path;
    std::string_view query;
    std::string_view fragment;
};

bool IsSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// None of the delimiters can be the trail byte of a double-byte character, so the split is
// byte-wise.
UriPieces Split(std::string_view text) {
    UriPieces pieces;
    const std::size_t colon = text.find(':');
    // A scheme is a letter followed by letters, digits, "+", "-" or "." up to the first colon, so
    // "mailto:x" has one, while "a/b:c" and ":x" have none and stay relative.
    if (colon != std::string_view::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                    IsSchemeCharacter)) {
        pieces.scheme = text.substr(0, colon + 1);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        // The authority runs from "//" to the next "/", "?" or "#", or to the end: "//h?q" gives
        // "//h".
        const std::size_t end = std::min(text.find_first_of("/?#", 2), text.size());
        pieces.authority = text.substr(0, end);
        text.remove_prefix(end);
    }
    // The fragment is cut off before the query is looked for, so a "?" after "#" stays in the
    // fragment.
    const std::size_t fragment = std::min(text.find('#'), text.size());
    pieces.fragment = text.substr(fragment);
    text = text.substr(0, fragment);
    const std::size_t query = std::min(text.find('?'), text.size());
    pieces.query = text.substr(query);
    pieces.path = text.substr(0, query);
    return pieces;
}

// "." and ".." segments taken out of a path, as a server would read it.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        // Each pass either drops a leading dot segment or moves one segment to the output, so the
        // input shrinks and the loop ends.
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // With output "/a/b" and input "/../c", input becomes "/c" and output "/a". With empty
            // output nothing is erased, so ".." never climbs above the root.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            output.erase(std::min(output.rfind('/'), output.size()));
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t end = std::min(input.find('/', 1), input.size());
            output.append(input.substr(0, end));
            input.remove_prefix(end);
        }
    }
    return output;
}

std::string MergePaths(const UriPieces& base, std::string_view referencePath) {
    if (!base.authority.empty() && base.path.empty()) {
        return "/" + std::string(referencePath);
    }
    // The part after the base path's last "/" is replaced: "/a/b" with "c" gives "/a/c".
    const std::size_t lastSlash = base.path.rfind('/');
    const std::string_view directory = lastSlash == std::string_view::npos
                                           ? std::string_view()
                                           : base.path.substr(0, lastSlash + 1);
    return std::string(directory) + std::string(referencePath);
}

std::string Join(const std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string Resolve(std::string_view baseUrl, std::string_view reference) {
    const UriPieces base = Split(baseUrl);
    const UriPieces ref = Split(reference);
    if (!ref.scheme.empty()) {
        return std::string(reference);
    }
    if (!ref.authority.empty()) {
        return Join({base.scheme, reference});
    }
    const std::string_view prefix = baseUrl.substr(0, base.scheme.size() + base.authority.size());
    // An empty reference path, as in "?q" or "#f", keeps the base path and, lacking a query of its
    // own, the base query; the base fragment is dropped.
    if (ref.path.empty()) {
        const std::string_view query = ref.query.empty() ? base.query : ref.query;
        return Join({prefix, base.path, query, ref.fragment});
    }
    const std::string path = RemoveDotSegments(
        ref.path.starts_with('/') ? std::string(ref.path) : MergePaths(base, ref.path));
    return Join({prefix, path, ref.query, ref.fragment});
}

} // namespace

std::optional<std::string> ResolveUrlReference(std::string_view base, std::string_view reference) {
    std::string resolved = Resolve(base, reference);
    // The parser would read "https:/host/x" as a host; a browser would write it otherwise, so
    // only a URL that names its host after "//" is taken as it stands.
    const std::optional<UrlParts> parts = ParseUrl(resolved);
    if (!parts || Split(resolved).authority.size() <= 2 || !parts->IsHttpOrHttps() ||
        parts->host.empty()) {
        return std::nullopt;
    }
    return resolved;
}

} // namespace tarn
