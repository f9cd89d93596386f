// SPDX-License-Identifier: MIT
// Tables that grow in memory of the C library as entries come, never per record: an array of
// plain data, and an index of 64-bit keys into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// A growing array of plain data in memory of the C library; nothing grows per record, only
// when a new entry comes (its room doubles).
template <class T>
class growing_array {
    static_assert(std::is_trivially_copyable_v<T>, "entries move with realloc");

  public:
    growing_array() = default;
    growing_array(const growing_array&) = delete;
    growing_array& operator=(const growing_array&) = delete;
    ~growing_array() { std::free(items_); }

    // The new entry, zero; nullptr when no memory is left for it.
    T* add() {
        if (count_ == capacity_) {
            const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
            void* grown = std::realloc(items_, capacity * sizeof(T));
            if (grown == nullptr) {
                return nullptr;
            }
            items_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        T* item = items_ + count_++;
        std::memset(static_cast<void*>(item), 0, sizeof(T));
        return item;
    }
    // Count new entries copied from items; false when no memory is left for them.
    bool append(const T* items, std::size_t count) {
        if (count == 0) {
            return true;  // nothing to copy, also before the first entry
        }
        if (count > capacity_ - count_) {
            std::size_t capacity = capacity_ == 0 ? 16 : capacity_;
            while (count > capacity - count_) {
                capacity *= 2;
            }
            void* grown = std::realloc(items_, capacity * sizeof(T));
            if (grown == nullptr) {
                return false;
            }
            items_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        std::memcpy(static_cast<void*>(items_ + count_), items, count * sizeof(T));
        count_ += count;
        return true;
    }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }

  private:
    T* items_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// An open-addressing index of numbers of entries by a 64-bit key; the entries themselves live
// elsewhere, and key_of tells an entry's key. Its room doubles as it fills.
class key_index {
  public:
    key_index() = default;
    key_index(const key_index&) = delete;
    key_index& operator=(const key_index&) = delete;
    ~key_index() { std::free(slots_); }

    // The entry of key; or, when may_add, entry_count (the number a new entry would take)
    // after its slot is taken for it. False for a key it does not hold and may not add, or when
    // no memory is left.
    template <class KeyOf>
    bool find_or_take(std::uint64_t key, std::size_t entry_count, bool may_add, KeyOf key_of,
                      std::size_t& entry) {
        if ((entry_count + 1) * 2 > capacity_ && !grow(entry_count, key_of)) {
            return false;
        }
        for (std::size_t slot = first_slot(key);; slot = (slot + 1) & (capacity_ - 1)) {
            if (slots_[slot] == 0) {
                if (!may_add) {
                    return false;
                }
                slots_[slot] = static_cast<std::uint32_t>(entry_count + 1);
                entry = entry_count;
                return true;
            }
            if (key_of(slots_[slot] - 1) == key) {
                entry = slots_[slot] - 1;
                return true;
            }
        }
    }
    void clear() {
        if (slots_ != nullptr) {
            std::memset(slots_, 0, capacity_ * sizeof *slots_);
        }
    }

  private:
    // The top bits of the key times the golden ratio: every bit of the key counts.
    std::size_t first_slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
    }
    template <class KeyOf>
    bool grow(std::size_t entry_count, KeyOf key_of) {
        const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        auto* slots = static_cast<std::uint32_t*>(std::calloc(capacity, sizeof *slots_));
        if (slots == nullptr) {
            return false;
        }
        std::free(slots_);
        slots_ = slots;
        capacity_ = capacity;
        shift_ = 64;
        for (std::size_t room = capacity; room > 1; room >>= 1) {
            --shift_;
        }
        for (std::size_t entry = 0; entry < entry_count; ++entry) {
            std::size_t slot = first_slot(key_of(entry));
            while (slots_[slot] != 0) {
                slot = (slot + 1) & (capacity_ - 1);
            }
            slots_[slot] = static_cast<std::uint32_t>(entry + 1);
        }
        return true;
    }

    std::uint32_t* slots_ = nullptr;  // an entry's number + 1, or 0 for an empty slot
    std::size_t capacity_ = 0;        // a power of two, at least twice the entries
    int shift_ = 64;                  // 64 less the bits of the capacity
};
