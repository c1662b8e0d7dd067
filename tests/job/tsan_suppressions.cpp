// The test HTTP server comes as a shared library built without ThreadSanitizer. Its threads
// synchronise in code the sanitizer cannot see (the fast path of function-local statics), so the
// memory they share looks racy when a browser opens several connections at once. Read only by a
// ThreadSanitizer build.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
