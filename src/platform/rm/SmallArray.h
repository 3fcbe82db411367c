#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>

namespace hf::rm {

// A growable array of plain values that holds up to N of them inside itself and takes a heap
// block only beyond that: a scene holds tens of thousands of one-face meshes, and each array
// of a few values in a block of its own would cost a block and the allocator's overhead. It
// reads like std::vector (size, data, indexing, iteration, push_back, insert, reserve) and
// grows the way it does; with N values fitting in a pointer's room it is smaller than one.
template <class T, std::size_t N> class SmallArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "values are moved as bytes");
    static_assert(N > 0);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using pointer = T *;
    using const_pointer = const T *;
    using iterator = T *;
    using const_iterator = const T *;

    SmallArray() noexcept {}
    SmallArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    SmallArray(const SmallArray &other) { assign(other.begin(), other.end()); }
    SmallArray(SmallArray &&other) noexcept { Take(other); }
    SmallArray &operator=(const SmallArray &other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    SmallArray &operator=(SmallArray &&other) noexcept
    {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~SmallArray() { Free(); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_type capacity() const { return capacity_; }
    T *data() { return OnHeap() ? heap_ : inline_; }
    const T *data() const { return OnHeap() ? heap_ : inline_; }
    T &operator[](size_type i) { return data()[i]; }
    const T &operator[](size_type i) const { return data()[i]; }
    T &front() { return data()[0]; }
    const T &front() const { return data()[0]; }
    T &back() { return data()[size_ - 1]; }
    const T &back() const { return data()[size_ - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void reserve(size_type n)
    {
        if (n > capacity_)
            Reallocate(n);
    }
    void clear() { size_ = 0; }
    void push_back(const T &value)
    {
        const T copy = value; // value may be one of ours, and the room may move
        if (size_ == capacity_)
            Reallocate(Grown(size_ + 1));
        data()[size_++] = copy;
    }
    void pop_back() { --size_; }
    void resize(size_type n, const T &value = T{})
    {
        const T copy = value;
        reserve(n);
        std::fill(data() + size_, data() + std::max<size_type>(n, size_), copy);
        size_ = static_cast<std::uint32_t>(n);
    }
    void assign(size_type n, const T &value)
    {
        const T copy = value;
        clear();
        resize(n, copy);
    }
    template <class It> void assign(It first, It last)
    {
        clear();
        insert(end(), first, last);
    }
    iterator insert(const_iterator at, const T &value)
    {
        const T copy = value;
        const size_type k = static_cast<size_type>(at - begin());
        if (size_ == capacity_)
            Reallocate(Grown(size_ + 1));
        T *d = data();
        std::memmove(d + k + 1, d + k, (size_ - k) * sizeof(T));
        d[k] = copy;
        ++size_;
        return d + k;
    }
    // As std::vector's: the values may not come from this array.
    template <class It> iterator insert(const_iterator at, It first, It last)
    {
        const size_type k = static_cast<size_type>(at - begin());
        const size_type n = static_cast<size_type>(std::distance(first, last));
        if (size_ + n > capacity_)
            Reallocate(std::max(Grown(size_ + 1), size_ + n));
        T *d = data();
        if (k != size_)
            std::memmove(d + k + n, d + k, (size_ - k) * sizeof(T));
        // Value by value: most ranges added are a face's few corners, for which a call to
        // the library's copy costs more than the copy.
        T *out = d + k;
        for (; first != last; ++first)
            *out++ = *first;
        size_ = static_cast<std::uint32_t>(size_ + n);
        return d + k;
    }

    friend bool operator==(const SmallArray &a, const SmallArray &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool OnHeap() const { return capacity_ > N; }
    // std::vector's growth: the room doubles, so that filling value by value moves little.
    size_type Grown(size_type needed) const { return std::max<size_type>(2 * capacity_, needed); }
    void Reallocate(size_type n)
    {
        T *room = std::allocator<T>().allocate(n);
        if (size_ != 0)
            std::memcpy(room, data(), size_ * sizeof(T));
        Free();
        heap_ = room;
        capacity_ = static_cast<std::uint32_t>(n);
    }
    void Free()
    {
        if (OnHeap())
            std::allocator<T>().deallocate(heap_, capacity_);
        capacity_ = N;
    }
    void Take(SmallArray &other) noexcept
    {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap())
            heap_ = other.heap_;
        else
            std::memcpy(inline_, other.inline_, size_ * sizeof(T));
        other.size_ = 0;
        other.capacity_ = N;
    }

    union {
        T *heap_;
        T inline_[N];
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N;
};

} // namespace hf::rm
