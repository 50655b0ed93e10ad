/*
 * Converts the JSON of one list page into typed rows and page numbers, using the caller's
 * converter for each element of "data".
 */
#pragma once

#include "core/network/json.h"

#include <QList>
#include <functional>

// One page of a list endpoint. A malformed page is rejected whole.
template <class T>
struct PaginatedResponse {
    QList<T> data;
    int currentPage = 1;
    int lastPage = 1;

    static PaginatedResponse fromJson(const Json& j, const std::function<T(const Json&)>& fromJsonT)
    {
        json::requireObject(j, "página");
        PaginatedResponse page;
        for (const Json& item : json::requireArray(j, "data"))
            page.data.append(fromJsonT(json::requireObject(item, "data")));
        page.currentPage = int(json::requireInt(j, "current_page"));
        page.lastPage = int(json::requireInt(j, "last_page"));
        // Read only to check the shape: a page whose "total" is absent or not whole is refused,
        // and the value is dropped.
        json::requireInt(j, "total");
        return page;
    }
};
