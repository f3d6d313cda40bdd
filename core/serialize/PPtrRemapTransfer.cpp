/*
 * Starts the flag stack with a bottom entry of 0, so the pop matching the first push still finds a
 * top.
 */
#include "core/serialize/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t options, GenerateIDFunctor* functor, bool writeBack)
    : m_Options(options), m_Functor(functor), m_MetaFlagStack(kMemTempAlloc), m_CurrentMetaFlags(0),
      m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}
