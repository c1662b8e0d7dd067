// The test HTTP server comes as a shared library built without ThreadSanitizer. Its threads
// synchronise in code the sanitizer cannot see (the fast path of function-local statics), so the
// memory they share looks racy when a browser opens several connections at once. GLib, GIO and the
// desktop's GIO module, which the file manager's icons go through, are built without it as well
// and hand their memory between threads through locks and atomics of their own. Read only by a
// ThreadSanitizer build.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgvfsdbus.so\n"
           "called_from_lib:libgvfscommon.so\n"
           "mutex:libgvfscommon.so\n"
           "race:libgvfscommon.so\n"
           "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libgvfsdbus.so\n";
}
