/*
 * Keeps the newest recorded calls in a queue guarded by a mutex, and renders a call as one line of
 * text. Readers get a copy, so recording can go on while they use it.
 */
#include "CallLog.h"

namespace tolm::detail {

void CallLog::record(sim::Call call) {
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
    // Call 1025 pushes out the oldest one.
    if (m_calls.size() > kKept) {
        m_calls.pop_front();
    }
}

std::vector<sim::Call> CallLog::calls() const {
    const std::lock_guard lock(m_mutex);
    return {m_calls.begin(), m_calls.end()};
}

std::size_t CallLog::size() const {
    const std::lock_guard lock(m_mutex);
    return m_calls.size();
}

void CallLog::clear() {
    const std::lock_guard lock(m_mutex);
    m_calls.clear();
}

}  // namespace tolm::detail

namespace tolm::sim {

std::string Call::text() const {
    std::string text = function + "(";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        text += (index > 0 ? ", " : "") + arguments[index];
    }
    text += ")";
    // Without a result the text ends at the closing bracket.
    if (!result.empty()) {
        text += " -> " + result;
    }
    return text;
}

}  // namespace tolm::sim
