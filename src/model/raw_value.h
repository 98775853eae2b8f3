#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// Stored enumerations keep their raw values, titles and other fixed facts in one table of
// rows, each row starting with its case; the table lists every case once, in the order of
// the enumeration, so a case indexes its row.
template <class Row, std::size_t N>
constexpr bool isCaseTable(const Row (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].value) != i)
            return false;
    return N > 0;
}

// The cases of a table, in its order.
template <class E, class Row, std::size_t N>
QList<E> casesOf(const Row (&rows)[N])
{
    QList<E> cases;
    cases.reserve(qsizetype(N));
    for (const Row& row : rows)
        cases.append(E(row.value));
    return cases;
}

// The case of a stored enumeration whose raw value is exactly `raw` (case-sensitive), if any.
template <class E>
std::optional<E> caseWithRawValue(const QString& raw)
{
    for (E value : E::allCases())
        if (value.rawValue() == raw)
            return value;
    return std::nullopt;
}
