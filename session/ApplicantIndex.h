// Finds an applicant's record by tavrel_id in constant time, beside the
// session's ordered list. The index does not own the records; the key of each
// is its own tavrel_id, which must not change while it is indexed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ApplicantRecord.h"

class CApplicantIndex {
public:
    // Where an id is, or where it would go. Valid until the index changes.
    struct Probe {
        size_t hash = 0;
        size_t slot = 0;
        ApplicantRecord* record = nullptr;  // null: not indexed
    };

    static size_t HashOf(const std::string& id);
    Probe Lookup(const std::string& id) const { return Lookup(id, HashOf(id)); }
    Probe Lookup(const std::string& id, size_t hash) const;
    // Asks the processor to fetch the slot a later Lookup of `hash` starts at,
    // so that a run of lookups waits for memory once rather than per entry.
    void Prefetch(size_t hash) const;
    // The same for the record itself, once its slot has arrived.
    void PrefetchRecord(size_t hash) const;
    ApplicantRecord* Find(const std::string& id) const { return Lookup(id).record; }

    // Adds a record whose id a Lookup just reported missing (a merge does the
    // lookup anyway, so the table is searched once per entry).
    void InsertAt(const Probe& missing, ApplicantRecord* record);
    void Insert(ApplicantRecord* record);

    // Takes a record out: the one a Lookup just found, or the one of `id`.
    void EraseAt(const Probe& found);
    ApplicantRecord* Erase(const std::string& id);

    // Room for `count` records in all without growing.
    void Reserve(size_t count);
    void Clear();
    size_t Size() const { return m_count; }

private:
    // Open addressing with linear probing: no allocation per record, which is
    // what keeps large lists cheap.
    struct Slot {
        size_t hash;
        ApplicantRecord* record;  // null: empty
    };
    void Place(size_t hash, ApplicantRecord* record);
    void Rebuild(size_t capacity);

    std::vector<Slot> m_slots;  // size 0 or a power of two, at most half full
    size_t m_count = 0;
};
