/*
 * Describes the Workload record and the records for its parts, such as ports, volumes and
 * environment entries, to the generic reader and writer. Each record_table overload is picked by
 * its tag type and returns a static table, built on first call, that pairs JSON names with
 * members. The tables hold no reading logic: they state which fields must be present, which are
 * written even when empty, and in which order array documents list them. Reordering fields
 * therefore changes the meaning of array documents, and new optional fields belong at the end.
 */
#include "spec/workload_records.h"

#include "spec/record_entries.h"

namespace wick {

// Neither field is required, so the table accepts {} as a route.
const RecordTable& record_table(RecordTag<WorkloadRoute>) {
  static const RecordTable table("WorkloadRoute", {
                                                      field<&WorkloadRoute::name>("name"),
                                                      field<&WorkloadRoute::host>("host"),
                                                  });
  return table;
}

// The required fields lead, so an array document may stop after its second element. An optional
// field placed before port would have to be spelled out in every such array.
const RecordTable& record_table(RecordTag<WorkloadPort>) {
  static const RecordTable table("WorkloadPort", {
                                                     field<&WorkloadPort::name>("name").required(),
                                                     field<&WorkloadPort::port>("port").required(),
                                                     field<&WorkloadPort::protocol>("protocol"),
                                                     field<&WorkloadPort::routes>("routes"),
                                                 });
  return table;
}

// Only topologyKey must be given; a document without it is refused with "missing field
// `topologyKey`".
const RecordTable& record_table(RecordTag<WorkloadSpread>) {
  static const RecordTable table("WorkloadSpread", {
                                                       field<&WorkloadSpread::topologyKey>("topologyKey").required(),
                                                       field<&WorkloadSpread::maxSkew>("maxSkew"),
                                                       field<&WorkloadSpread::whenUnsatisfiable>("whenUnsatisfiable"),
                                                   });
  return table;
}

// The member is operator_ because operator is a C++ keyword; documents use the plain name given in
// the string. No field is required, so an empty toleration passes the table.
const RecordTable& record_table(RecordTag<Toleration>) {
  static const RecordTable table("Toleration", {
                                                   field<&Toleration::key>("key"),
                                                   field<&Toleration::operator_>("operator"),
                                                   field<&Toleration::value>("value"),
                                                   field<&Toleration::effect>("effect"),
                                               });
  return table;
}

// Either part may be given without the other. The table checks only that the keys are known, so a
// misspelt "limit" is refused with both accepted names listed.
const RecordTable& record_table(RecordTag<WorkloadResources>) {
  static const RecordTable table("WorkloadResources", {
                                                          field<&WorkloadResources::requests>("requests"),
                                                          field<&WorkloadResources::limits>("limits"),
                                                      });
  return table;
}

// The port must be named, while path, interval and scrapeTimeout may be left out. In an array
// document they follow the port in that order, so giving scrapeTimeout there means giving four
// elements.
const RecordTable& record_table(RecordTag<WorkloadPodMonitor>) {
  static const RecordTable table("WorkloadPodMonitor", {
                                                           field<&WorkloadPodMonitor::port>("port").required(),
                                                           field<&WorkloadPodMonitor::path>("path"),
                                                           field<&WorkloadPodMonitor::interval>("interval"),
                                                           field<&WorkloadPodMonitor::scrapeTimeout>("scrapeTimeout"),
                                                       });
  return table;
}

// Here "optional" is the JSON name of a field, not a marker for the table. Like any field without
// required(), it may be missing, whereas name and key may not.
const RecordTable& record_table(RecordTag<WorkloadKeyRef>) {
  static const RecordTable table("WorkloadKeyRef", {
                                                       field<&WorkloadKeyRef::name>("name").required(),
                                                       field<&WorkloadKeyRef::key>("key").required(),
                                                       field<&WorkloadKeyRef::optional>("optional"),
                                                   });
  return table;
}

// With a single required field, the array form has exactly one element.
const RecordTable& record_table(RecordTag<WorkloadFieldRef>) {
  static const RecordTable table("WorkloadFieldRef", {field<&WorkloadFieldRef::fieldPath>("fieldPath").required()});
  return table;
}

// The divisor may be missing, but a divisor without a resource is refused.
const RecordTable& record_table(RecordTag<WorkloadResourceFieldRef>) {
  static const RecordTable table("WorkloadResourceFieldRef",
                                 {
                                     field<&WorkloadResourceFieldRef::resource>("resource").required(),
                                     field<&WorkloadResourceFieldRef::divisor>("divisor"),
                                 });
  return table;
}

// All four sources are optional to the table, and it does not make them exclude one another. A
// document naming none of them, or two, is accepted at this stage, so code that uses the record
// cannot take exactly one for granted.
const RecordTable& record_table(RecordTag<WorkloadEnvSource>) {
  static const RecordTable table("WorkloadEnvSource",
                                 {
                                     field<&WorkloadEnvSource::configMapKeyRef>("configMapKeyRef"),
                                     field<&WorkloadEnvSource::secretKeyRef>("secretKeyRef"),
                                     field<&WorkloadEnvSource::fieldRef>("fieldRef"),
                                     field<&WorkloadEnvSource::resourceFieldRef>("resourceFieldRef"),
                                 });
  return table;
}

// Only the name is required. The table accepts an entry with both value and valueFrom, or with
// neither, so their combination is not settled here.
const RecordTable& record_table(RecordTag<WorkloadEnv>) {
  static const RecordTable table("WorkloadEnv", {
                                                    field<&WorkloadEnv::name>("name").required(),
                                                    field<&WorkloadEnv::value>("value"),
                                                    field<&WorkloadEnv::valueFrom>("valueFrom"),
                                                });
  return table;
}

// A size is enough; storageClass may be absent, and readers of the record have to allow for that.
const RecordTable& record_table(RecordTag<WorkloadPersistence>) {
  static const RecordTable table("WorkloadPersistence", {
                                                            field<&WorkloadPersistence::size>("size").required(),
                                                            field<&WorkloadPersistence::storageClass>("storageClass"),
                                                        });
  return table;
}

// Nothing is required, which lets the common Kubernetes spelling "emptyDir": {} be read as a
// record with no settings.
const RecordTable& record_table(RecordTag<WorkloadEmptyDir>) {
  static const RecordTable table("WorkloadEmptyDir", {
                                                         field<&WorkloadEmptyDir::sizeLimit>("sizeLimit"),
                                                         field<&WorkloadEmptyDir::medium>("medium"),
                                                     });
  return table;
}

// In the array form the key comes first and the path second, so exchanging these two lines would
// exchange their meaning in existing array documents.
const RecordTable& record_table(RecordTag<WorkloadKeyPath>) {
  static const RecordTable table("WorkloadKeyPath", {
                                                        field<&WorkloadKeyPath::key>("key").required(),
                                                        field<&WorkloadKeyPath::path>("path").required(),
                                                    });
  return table;
}

// Unlike the items of WorkloadDownwardApi, this list is neither required nor always written, so a
// document may name just the object.
const RecordTable& record_table(RecordTag<WorkloadProjectedObject>) {
  static const RecordTable table("WorkloadProjectedObject",
                                 {
                                     field<&WorkloadProjectedObject::name>("name").required(),
                                     field<&WorkloadProjectedObject::items>("items"),
                                     field<&WorkloadProjectedObject::optional>("optional"),
                                 });
  return table;
}

// The order is path, then fieldPath. The path is second in WorkloadKeyPath but first here, which
// matters when array documents are written by hand.
const RecordTable& record_table(RecordTag<WorkloadFieldPath>) {
  static const RecordTable table("WorkloadFieldPath", {
                                                          field<&WorkloadFieldPath::path>("path").required(),
                                                          field<&WorkloadFieldPath::fieldPath>("fieldPath").required(),
                                                      });
  return table;
}

// Being required, items must also be written when empty: {"items": []} can be read back, while {}
// would be refused for the missing field.
const RecordTable& record_table(RecordTag<WorkloadDownwardApi>) {
  static const RecordTable table("WorkloadDownwardApi",
                                 {field<&WorkloadDownwardApi::items>("items").required().always_written()});
  return table;
}

// The JSON name ends in a capital API, unlike the type name WorkloadDownwardApi, which is the
// spelling used for the struct in error messages. As with WorkloadEnvSource, the table does not
// limit a projection to one of its three sources.
const RecordTable& record_table(RecordTag<WorkloadProjection>) {
  static const RecordTable table("WorkloadProjection", {
                                                           field<&WorkloadProjection::configMap>("configMap"),
                                                           field<&WorkloadProjection::secret>("secret"),
                                                           field<&WorkloadProjection::downwardAPI>("downwardAPI"),
                                                       });
  return table;
}

// The same pairing as in WorkloadDownwardApi: a required list is kept as [] on output, so an empty
// one survives a round trip.
const RecordTable& record_table(RecordTag<WorkloadProjected>) {
  static const RecordTable table("WorkloadProjected",
                                 {field<&WorkloadProjected::sources>("sources").required().always_written()});
  return table;
}

// A volume needs a name and a mountPath; the five fields from configMap to projected are each
// optional, and the table does not demand that exactly one be set. In an array document projected
// is the eighth element, so a field inserted above it would shift its position.
const RecordTable& record_table(RecordTag<WorkloadVolume>) {
  static const RecordTable table("WorkloadVolume",
                                 {
                                     field<&WorkloadVolume::name>("name").required(),
                                     field<&WorkloadVolume::mountPath>("mountPath").required(),
                                     field<&WorkloadVolume::readOnly>("readOnly"),
                                     field<&WorkloadVolume::configMap>("configMap"),
                                     field<&WorkloadVolume::secret>("secret"),
                                     field<&WorkloadVolume::persistentVolumeClaim>("persistentVolumeClaim"),
                                     field<&WorkloadVolume::emptyDir>("emptyDir"),
                                     field<&WorkloadVolume::projected>("projected"),
                                 });
  return table;
}

// An array document needs at least connector, agentKind and version, in that order, and may have
// up to 18 elements. Error paths of array documents use the same positions counted from zero: a
// fault within ports is reported under [7], one within env under [16]. Inserting a field in the
// middle would move both the accepted positions and the reported ones.
const RecordTable& record_table(RecordTag<Workload>) {
  static const RecordTable table("Workload", {
                                                 field<&Workload::connector>("connector").required(),
                                                 field<&Workload::agentKind>("agentKind").required(),
                                                 field<&Workload::version>("version").required(),
                                                 field<&Workload::image>("image"),
                                                 field<&Workload::replicas>("replicas"),
                                                 field<&Workload::labels>("labels"),
                                                 field<&Workload::podAnnotations>("podAnnotations"),
                                                 field<&Workload::ports>("ports"),
                                                 field<&Workload::resources>("resources"),
                                                 field<&Workload::persistence>("persistence"),
                                                 field<&Workload::volumes>("volumes"),
                                                 field<&Workload::maxUnavailable>("maxUnavailable"),
                                                 field<&Workload::nodeSelector>("nodeSelector"),
                                                 field<&Workload::tolerations>("tolerations"),
                                                 field<&Workload::priorityClassName>("priorityClassName"),
                                                 field<&Workload::topologySpread>("topologySpread"),
                                                 field<&Workload::env>("env"),
                                                 field<&Workload::podMonitor>("podMonitor"),
                                             });
  return table;
}

// Workload alone gets an entry for reading and a writer here; the other records have just their
// tables.
WICK_DEFINE_READ_ENTRY(Workload, workload)
WICK_DEFINE_WRITER(Workload, workload)

}  // namespace wick
