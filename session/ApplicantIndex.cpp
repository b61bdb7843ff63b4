#include "ApplicantIndex.h"

#include <functional>

size_t CApplicantIndex::HashOf(const std::string& id) { return std::hash<std::string>()(id); }

void CApplicantIndex::Prefetch(size_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
}

void CApplicantIndex::PrefetchRecord(size_t hash) const {
    if (m_slots.empty()) return;
    const Slot& home = m_slots[hash & (m_slots.size() - 1)];
    if (home.record && home.hash == hash) __builtin_prefetch(home.record);
}

CApplicantIndex::Probe CApplicantIndex::Lookup(const std::string& id, size_t hash) const {
    Probe probe;
    probe.hash = hash;
    if (m_slots.empty()) return probe;
    const size_t mask = m_slots.size() - 1;
    size_t i = probe.hash & mask;
    for (; m_slots[i].record; i = (i + 1) & mask) {
        if (m_slots[i].hash == probe.hash && m_slots[i].record->tavrel_id == id) {
            probe.record = m_slots[i].record;
            break;
        }
    }
    // Found: its slot. Missing: the empty slot that ends its run, where it goes.
    probe.slot = i;
    return probe;
}

void CApplicantIndex::Place(size_t hash, ApplicantRecord* record) {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].record) i = (i + 1) & mask;
    m_slots[i] = Slot{hash, record};
    ++m_count;
}

void CApplicantIndex::Rebuild(size_t capacity) {
    std::vector<Slot> old(capacity, Slot{0, nullptr});
    old.swap(m_slots);
    m_count = 0;
    for (const Slot& slot : old)
        if (slot.record) Place(slot.hash, slot.record);
}

void CApplicantIndex::Reserve(size_t count) {
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    if (capacity > m_slots.size()) Rebuild(capacity);
}

void CApplicantIndex::InsertAt(const Probe& missing, ApplicantRecord* record) {
    if (!record) return;
    if (m_slots.empty() || (m_count + 1) * 2 > m_slots.size()) {
        // Growing moves every slot, so the probe's slot no longer holds.
        Reserve((m_count + 1) * 2);
        Place(missing.hash, record);
        return;
    }
    m_slots[missing.slot] = Slot{missing.hash, record};
    ++m_count;
}

void CApplicantIndex::Insert(ApplicantRecord* record) {
    if (record) InsertAt(Lookup(record->tavrel_id), record);
}

void CApplicantIndex::EraseAt(const Probe& found) {
    if (!found.record || m_slots.empty()) return;
    size_t hole = found.slot;
    // Shift later members of the probe run back so that no lookup stops early.
    const size_t mask = m_slots.size() - 1;
    for (size_t j = (hole + 1) & mask; m_slots[j].record; j = (j + 1) & mask) {
        const size_t home = m_slots[j].hash & mask;
        const bool staysPut = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (staysPut) continue;
        m_slots[hole] = m_slots[j];
        hole = j;
    }
    m_slots[hole] = Slot{0, nullptr};
    --m_count;
}

ApplicantRecord* CApplicantIndex::Erase(const std::string& id) {
    const Probe probe = Lookup(id);
    EraseAt(probe);
    return probe.record;
}

void CApplicantIndex::Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}
