// Strong pointer to a reference-counted object (any class with incStrong/decStrong).
#pragma once
#include <cstddef>
#include <functional>

namespace android {

template <typename T>
class wp;

// A non-null m_ptr stands for one strong reference, which the destructor gives back. Copies take a
// reference of their own; moves between sp<T> hand the existing one over without touching the
// count, so the id passed to decStrong can differ from the one passed to incStrong.
template <typename T>
class sp {
  public:
    sp() : m_ptr(nullptr) {}
    sp(std::nullptr_t) : m_ptr(nullptr) {}
    sp(T* other) : m_ptr(other) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    sp(const sp<T>& other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    // Emptying other is what transfers the reference: its destructor then finds null and drops
    // nothing.
    sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <typename U>
    sp(U* other) : m_ptr(other) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    template <typename U>
    sp(const sp<U>& other) : m_ptr(other.get()) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    // Takes a new reference before other gives up its own, so the count goes 1, 2, 1 and the
    // object survives the hand-over.
    template <typename U>
    sp(sp<U>&& other) : m_ptr(other.get()) {
        if (m_ptr) m_ptr->incStrong(this);
        other.clear();
    }
    ~sp() {
        if (m_ptr) m_ptr->decStrong(this);
    }

    // The new reference is taken before the old one is dropped, so assigning an sp to itself is safe.
    sp& operator=(const sp<T>& other) {  // NOLINT(bugprone-unhandled-self-assignment)
        T* old = m_ptr;
        if (other.m_ptr) other.m_ptr->incStrong(this);
        m_ptr = other.m_ptr;
        if (old) old->decStrong(this);
        return *this;
    }
    sp& operator=(sp<T>&& other) noexcept {
        // Without this test a self-move would null m_ptr and then release the object it was meant
        // to keep.
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) old->decStrong(this);
        }
        return *this;
    }
    sp& operator=(T* other) {
        T* old = m_ptr;
        if (other) other->incStrong(this);
        m_ptr = other;
        if (old) old->decStrong(this);
        return *this;
    }
    sp& operator=(std::nullptr_t) {
        clear();
        return *this;
    }
    template <typename U>
    sp& operator=(const sp<U>& other) {
        // Goes through the raw-pointer overload. The static_cast also accepts a base-to-derived
        // conversion, unchecked at run time, which the converting constructors refuse to compile.
        return *this = static_cast<T*>(other.get());
    }

    void clear() {
        // m_ptr is nulled before decStrong, which may destroy the object; a destructor that
        // reaches back to this sp then finds it empty.
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old) old->decStrong(this);
    }

    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // Used by wp<T>::promote after a successful attempt at a strong reference.
    void force_set(T* other) { m_ptr = other; }

  private:
    template <typename Y>
    friend class sp;
    T* m_ptr;
};

template <typename T, typename U>
bool operator==(const sp<T>& a, const sp<U>& b) {
    return a.get() == b.get();
}
template <typename T, typename U>
bool operator!=(const sp<T>& a, const sp<U>& b) {
    return a.get() != b.get();
}
template <typename T, typename U>
bool operator<(const sp<T>& a, const sp<U>& b) {
    // std::less gives a total order even for unrelated objects, which the built-in < on pointers
    // does not promise, so sp can be a key in ordered containers.
    return std::less<const void*>()(a.get(), b.get());
}
template <typename T>
bool operator==(const sp<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}
template <typename T>
bool operator!=(const sp<T>& a, std::nullptr_t) {
    return a.get() != nullptr;
}
template <typename T, typename U>
bool operator==(const sp<T>& a, const U* b) {
    return a.get() == b;
}
template <typename T, typename U>
bool operator!=(const sp<T>& a, const U* b) {
    return a.get() != b;
}

}  // namespace android
