/*
 * Tells the directory server which function handles the extended operation and under which OID.
 * The init function reads the OID from the plug-in's arguments, hands version, description,
 * handler and OID list over through the parameter block, and returns -1 at the first step that
 * fails.
 */
#include "plugin_registration.h"

#include "digest_operation.h"
#include "log_text.h"
#include "plugin_log.h"

namespace {

Slapi_PluginDesc description = {
    const_cast<char*>("digestauth_ext"),
    const_cast<char*>("Tarvik"),
    const_cast<char*>("5.0"),
    const_cast<char*>("Digest Authentication extended operation plugin"),
};

}  // namespace

int digestauth_ext_init(Slapi_PBlock* block) {
    char** arguments = nullptr;
    if (slapi_pblock_get(block, SLAPI_PLUGIN_ARGV, &arguments) != 0) {
        DIGESTAUTH_LOG("Could not get argv\n");
        return -1;
    }
    if (arguments == nullptr || arguments[0] == nullptr) {
        DIGESTAUTH_LOG("OID is missing");
        return -1;
    }
    char* oid = slapi_ch_strdup(arguments[0]);
    DIGESTAUTH_LOG("Registering plug-in for extended op %s.\n", LogText(oid).c_str());
    // Kept for the life of the server process.
    auto** oids = reinterpret_cast<char**>(slapi_ch_calloc(2, sizeof(char*)));
    // The second slot stays null and ends the list.
    oids[0] = oid;
    // The OID list is set last, so when one of these calls fails, no successful call has handed
    // the list over and both allocations can be released.
    if (slapi_pblock_set(block, SLAPI_PLUGIN_VERSION, const_cast<char*>(SLAPI_PLUGIN_VERSION_01)) != 0 ||
        slapi_pblock_set(block, SLAPI_PLUGIN_DESCRIPTION, &description) != 0 ||
        slapi_pblock_set(block, SLAPI_PLUGIN_EXT_OP_FN, reinterpret_cast<void*>(digestauth_ext)) != 0 ||
        slapi_pblock_set(block, SLAPI_PLUGIN_EXT_OP_OIDLIST, oids) != 0) {
        DIGESTAUTH_LOG("Failed to set plug-in version, function, and OID.\n");
        slapi_ch_free(reinterpret_cast<void**>(&oids[0]));
        slapi_ch_free(reinterpret_cast<void**>(&oids));
        return -1;
    }
    return 0;
}
