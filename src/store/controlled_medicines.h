#pragma once

// Which medicines are controlled from the start: the narcotic and psychotropic
// substances Kenya's law schedules, known by active ingredient. The one list
// behind both the catalogue a new pharmacy is seeded with and the one-time
// marking of a pharmacy whose catalogue came without schedules.
#include "store/db.h"

#include <QString>

namespace tillora {

// The app_kv key that records that the one-time marking has run on this
// database file; once set, nothing is marked again, whatever the owner
// changes later.
inline constexpr const char* kControlledMarksKey = "controlled_marks_applied";

// The controlled substance a medicine names, case-folded ("codeine"), or ""
// when none. Each active ingredient is a whole word of the product name or of
// the generic name, so "Morphine Sulfate", "Paracetamol + Codeine" and
// "Xanax" with the generic "Alprazolam" match, while "Acetazolamide" and
// "Ipratropium" do not. Every codeine or morphine product counts, the low
// strength mixtures included.
QString controlledIngredient(const QString& productName, const QString& genericName);

// Once per database file: every medicine whose meta has no schedule (no
// "schedule" key, a null or an empty one) and that names a controlled
// substance gets the schedule "DDA"; a schedule the owner chose ("OTC", "POM"
// or "DDA") stays, and a meta that is not a JSON object is left as it is.
// Each pharmacy where something changed gets one activity row naming the
// medicines. Then the key above is set, so a later open changes nothing.
// Runs in the caller's transaction.
void markControlledMedicinesOnce(Db& db);

} // namespace tillora
