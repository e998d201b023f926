// Every spec record header, for tests that go over the whole catalogue.
#pragma once

#include "spec/journey_records.h"
#include "spec/metadata.h"
#include "spec/placement_record.h"
#include "spec/policy_records.h"
#include "spec/secret_records.h"
#include "spec/settings_records.h"
#include "spec/targets_records.h"
#include "spec/template_records.h"
#include "spec/usage_records.h"
#include "spec/workload_records.h"
