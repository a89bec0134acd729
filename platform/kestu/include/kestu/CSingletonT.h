#pragma once

namespace kestu {

// The process-wide instance of T, made by the first call (safely from any thread) and never
// destroyed, since threads it runs may outlive main. T may keep its constructor private and make
// this class a friend.
template <class T>
class CSingletonT {
public:
    static T* instance() {
        static T* const object = new T();
        return object;
    }
};

}  // namespace kestu
