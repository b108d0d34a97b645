#pragma once
// A sorted standard vector used as a set: compact, cache-friendly lookups by halving search,
// cheap iteration in order. Inserting and erasing shift the tail, so it suits small sets that
// are read far more often than changed (shader keyword sets, device capability lists).
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <class T, class Compare = std::less<T>>
class vector_set
{
public:
    using value_type = T;
    using container_type = std::vector<T>;
    using iterator = typename container_type::const_iterator;
    using const_iterator = typename container_type::const_iterator;
    using size_type = typename container_type::size_type;

    vector_set() = default;

    // Inserts the value at its sorted position; an equal value already present is left
    // alone and reported with the flag clear.
    std::pair<iterator, bool> insert(const T& value)
    {
        auto position = std::lower_bound(m_Data.begin(), m_Data.end(), value, m_Compare);
        if (position != m_Data.end() && !m_Compare(value, *position))
            return {position, false};
        return {m_Data.insert(position, value), true};
    }

    iterator find(const T& value) const
    {
        auto position = std::lower_bound(m_Data.begin(), m_Data.end(), value, m_Compare);
        return position != m_Data.end() && !m_Compare(value, *position) ? position : m_Data.end();
    }

    bool contains(const T& value) const { return find(value) != end(); }
    size_type count(const T& value) const { return contains(value) ? 1 : 0; }

    size_type erase(const T& value)
    {
        auto position = find(value);
        if (position == end())
            return 0;
        m_Data.erase(position);
        return 1;
    }
    iterator erase(const_iterator position) { return m_Data.erase(position); }

    void clear() { m_Data.clear(); }
    void reserve(size_type count) { m_Data.reserve(count); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    const T& operator[](size_type index) const { return m_Data[index]; }

    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }

    bool operator==(const vector_set& other) const { return m_Data == other.m_Data; }

    const container_type& get_vector() const { return m_Data; }

private:
    container_type m_Data;
    [[no_unique_address]] Compare m_Compare;
};
