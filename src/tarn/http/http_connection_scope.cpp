/*
 * Each scope saves the thread's previous pool and restores it when destroyed, so scopes must end
 * in reverse order on their thread.
 */
#include "tarn/http/http_connection_scope.h"

namespace tarn {

namespace {

thread_local HttpConnectionPool* t_pool = nullptr;

} // namespace

HttpConnectionScope::HttpConnectionScope(HttpConnectionPool& pool) : m_outer(t_pool) {
    t_pool = &pool;
}

HttpConnectionScope::~HttpConnectionScope() {
    t_pool = m_outer;
}

HttpConnectionPool* HttpConnectionScope::OfThisThread() {
    return t_pool;
}

} // namespace tarn
