// The peer of the data-object serialization benchmark: nlohmann::json's to_json and from_json
// of the plan record, and the record itself.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "bench/peer_text.h"
#include "bench/plan_record.h"
#include "enterprise/common/strings/utf8.h"

namespace Bench::PlanRecord {
using PeerText::GuidFrom;
using PeerText::GuidText;
using PeerText::Narrow;
using PeerText::Wide;

// The lambda fills the record once, on the first call, and each later call returns the same const
// object, as DataSet::get requires. The values are fixed, so each run measures the same data.
const Plan& SamplePlan() {
  static const Plan plan = [] {
    Plan p;
    p.Id = GuidFrom("8F01AC13F59E48519204DE1FD77E36B4");
    p.Name = u"Nightly backup of the file server";
    p.Description = u"Every folder of the share, with options per item";
    p.Revision = 57;
    p.Created = 1766700000;
    p.Plan_Schedule = {ScheduleKind::kWeekly, 24, 1766707200, {1, 2, 3, 4, 5, 6, 7}};
    for (int i = 0; i < 10; ++i) p.Tags["tag" + std::to_string(i)] = u"value of the tag";
    // The ll suffix makes the products 64-bit, like the elements of Marks; they run from 0 to
    // 19000057.
    for (int i = 0; i < 20; ++i) p.Marks.push_back(1000003ll * i);
    for (uint32_t i = 0; i < 230; ++i) {
      Item item;
      char id[40];
      // Prints 8 and 24 hex digits, the 32 that a guid needs, and with the terminator they fit in
      // the buffer. The product wraps modulo 2^32; its odd factor keeps the first part distinct
      // for each i. For i = 1 the text starts with 9E3779B1 and ends in 1.
      std::snprintf(id, sizeof(id), "%08X%024X", i * 2654435761u, i);
      item.Id = GuidFrom(id);
      item.Path = u"/srv/share/department/projects/item_" + Wide(std::to_string(i));
      item.Size = 4096ull * (i + 1);
      item.Modified = 1766600000 + i;
      item.Weight = 0.5 + i;
      item.Kind = static_cast<ItemKind>(i % 3);
      // Every fourth item has no options, which leaves 172 of the 230 with them. Item 3 gets Level
      // 3, Compress false and Retries 3; item 5 has options too, but its Retries stays null.
      if (i % 4 != 0) {
        item.Options.Set(ItemOptions{i % 9, i % 2 == 0, u"keep", i % 3 == 0 ? Core::Optional<uint32_t>(3) : Core::Optional<uint32_t>()});
      }
      p.Items.push_back(item);
    }
    return p;
  }();
  return plan;
}

// Counts the values both sides carry, the divisor for the per-unit figures. The 5 are the plan's
// single fields and the 3 the schedule's; a tag counts twice, for its name and its text.
// SamplePlan gives 55 + 230 * 6 + 172 * 3 + 57 = 2008, where 57 items have Retries. A new field
// must be added here too.
size_t CountValues(const Plan& plan) {
  size_t count = 5 + 3 + plan.Plan_Schedule.Days.size() + 2 * plan.Tags.size() + plan.Marks.size();
  for (const Item& item : plan.Items) {
    count += 6;
    if (!item.Options.IsNull) count += 3 + (item.Options.Value.Retries.IsNull ? 0 : 1);
  }
  return count;
}

// Replaces whatever `json` held. The keys have to match those FromJson looks up.
void ToJson(const Plan& plan, nlohmann::json& json) {
  json = nlohmann::json::object();
  json["Id"] = GuidText(plan.Id);
  json["Name"] = Narrow(plan.Name);
  json["Description"] = Narrow(plan.Description);
  json["Revision"] = plan.Revision;
  json["Created"] = plan.Created;
  // Creates a null value that turns into an object at the first key set below. The reference stays
  // good while more keys are added to `json`, since inserting into a std::map moves no elements.
  nlohmann::json& schedule = json["Schedule"];
  schedule["Kind"] = plan.Plan_Schedule.Kind == ScheduleKind::kWeekly ? "Weekly" : "Daily";
  schedule["Interval"] = plan.Plan_Schedule.Interval;
  schedule["Start"] = plan.Plan_Schedule.Start;
  schedule["Days"] = plan.Plan_Schedule.Days;
  nlohmann::json& tags = json["Tags"];
  // Set explicitly so that a record without tags gives {} and not null; the array for the items
  // below is set for the same reason.
  tags = nlohmann::json::object();
  for (const auto& [name, value] : plan.Tags) tags[name] = Narrow(value);
  json["Marks"] = plan.Marks;
  nlohmann::json& items = json["Items"];
  items = nlohmann::json::array();
  for (const Item& item : plan.Items) {
    nlohmann::json entry = nlohmann::json::object();
    entry["Id"] = GuidText(item.Id);
    entry["Path"] = Narrow(item.Path);
    entry["Size"] = item.Size;
    entry["Modified"] = item.Modified;
    entry["Weight"] = item.Weight;
    entry["Kind"] = ItemKindName(item.Kind);
    // Null options are left out altogether, not written as null, and so are null Retries. FromJson
    // tells them apart by whether the key exists.
    if (!item.Options.IsNull) {
      const ItemOptions& o = item.Options.Value;
      nlohmann::json& options = entry["Options"];
      options["Level"] = o.Level;
      options["Compress"] = o.Compress;
      options["Comment"] = Narrow(o.Comment);
      if (!o.Retries.IsNull) options["Retries"] = o.Retries.Value;
    }
    items.push_back(std::move(entry));
  }
}

// Reads with at() and get_ref, which throw on a missing key or a wrong type; the plan may then be
// partly filled. get_ref also avoids copying each string before it is converted.
void FromJson(const nlohmann::json& json, Plan& plan) {
  plan.Id = GuidFrom(json.at("Id").get_ref<const std::string&>());
  plan.Name = Wide(json.at("Name").get_ref<const std::string&>());
  plan.Description = Wide(json.at("Description").get_ref<const std::string&>());
  plan.Revision = json.at("Revision").get<uint32_t>();
  plan.Created = json.at("Created").get<int64_t>();
  const nlohmann::json& schedule = json.at("Schedule");
  plan.Plan_Schedule.Kind =
      schedule.at("Kind").get_ref<const std::string&>() == "Weekly" ? ScheduleKind::kWeekly : ScheduleKind::kDaily;
  plan.Plan_Schedule.Interval = schedule.at("Interval").get<uint32_t>();
  plan.Plan_Schedule.Start = schedule.at("Start").get<int64_t>();
  plan.Plan_Schedule.Days = schedule.at("Days").get<std::vector<uint32_t>>();
  // Cleared first because emplace keeps the old value of a key that already exists.
  plan.Tags.clear();
  for (const auto& [name, value] : json.at("Tags").items()) plan.Tags.emplace(name, Wide(value.get_ref<const std::string&>()));
  plan.Marks = json.at("Marks").get<std::vector<int64_t>>();
  // Needed because the loop appends; without it, items from an earlier use of `plan` would stay in
  // front.
  plan.Items.clear();
  for (const nlohmann::json& entry : json.at("Items")) {
    // Filled in place in the vector. The reference is good until the next emplace_back, which
    // comes only in the next round.
    Item& item = plan.Items.emplace_back();
    item.Id = GuidFrom(entry.at("Id").get_ref<const std::string&>());
    item.Path = Wide(entry.at("Path").get_ref<const std::string&>());
    item.Size = entry.at("Size").get<uint64_t>();
    item.Modified = entry.at("Modified").get<int64_t>();
    item.Weight = entry.at("Weight").get<double>();
    item.Kind = ItemKindFrom(entry.at("Kind").get_ref<const std::string&>());
    // Without the key, the options stay as the new Item made them. With it, the null flag is
    // cleared by hand because the value is filled in place, not through Set.
    if (const auto options = entry.find("Options"); options != entry.end()) {
      item.Options.IsNull = false;
      ItemOptions& o = item.Options.Value;
      o.Level = options->at("Level").get<uint32_t>();
      o.Compress = options->at("Compress").get<bool>();
      o.Comment = Wide(options->at("Comment").get_ref<const std::string&>());
      if (const auto retries = options->find("Retries"); retries != options->end()) o.Retries.Set(retries->get<uint32_t>());
    }
  }
}

}  // namespace Bench::PlanRecord
