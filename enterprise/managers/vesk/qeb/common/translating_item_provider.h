// The item provider over the data-management store: each operation is one report or one
// subscription on the stored objects of class "Vesk::Qeb::Item" or "Vesk::Qeb::ItemType",
// whose objects are read back as items and item types.
//
//   Vesk::Qeb::TranslatingItemProvider provider(post_office, factory);
//   auto job = provider.ReportChildren(parent, nullptr, children, done);
#pragma once
#include <memory>

#include "enterprise/managers/vesk/qeb/common/item_provider.h"

namespace Zud {
class PostOffice;
}  // namespace Zud

namespace Vesk::Qeb {

// Never changes after construction, so it may be used from any thread at once, and destroyed
// while its jobs run. The post office and the factory must outlive every job.
class TranslatingItemProvider final : public ItemProvider {
 public:
  // With an empty view scope: every request's options are its context plus
  // "FullObjectNotifications" = true.
  TranslatingItemProvider(Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
      : post_office_(&post_office), factory_(&factory) {}

  std::shared_ptr<Async::Job> ReportProvidedTypes(ItemTypeConsumer& consumer,
                                                  Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, std::shared_ptr<const Lyx::View::Unit> context,
                                          ItemConsumer& consumer, Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> SubscribeOnItem(const ItemKey& key, std::shared_ptr<const Lyx::View::Unit> context,
                                              ItemConsumer& consumer, std::unique_ptr<ItemUpdateSubscription>& slot,
                                              Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> FindChild(const ItemKey& parent, const Common::String& path_element,
                                        std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer,
                                        Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> ReportChildren(const ItemKey& parent, std::shared_ptr<const Lyx::View::Unit> context,
                                             ItemConsumer& consumer, Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> SubscribeOnChildren(const ItemKey& parent, std::shared_ptr<const Lyx::View::Unit> context,
                                                  ItemConsumer& consumer,
                                                  std::unique_ptr<ItemUpdateSubscription>& slot,
                                                  Async::ActionHandler& handler) const override;

 private:
  ViewScope scope_;
  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Vesk::Qeb
