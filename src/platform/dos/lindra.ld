/* LINDRA.COM: a DOS .COM program, code, data, .bss and stack in one 64 KiB
   segment.  DOS loads the file at offset 100h, behind the program segment
   prefix, and the stack grows down from the segment's top (FFFEh).  */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room the stack needs at least; start.S refuses to run with less.  */
STACK_SIZE = 0x2000;

MEMORY
{
  segment (rwx) : ORIGIN = 0x100, LENGTH = 0x10000 - 0x100
}

SECTIONS
{
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  } > segment
  .rodata : { *(.rodata .rodata.*) } > segment
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  } > segment
  .data : { *(.data .data.*) } > segment
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > segment
  .stack (NOLOAD) : {
    . += STACK_SIZE;
    __stack_limit = .;
  } > segment

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame*) *(.got*) *(.dynamic) }
}

ASSERT(__stack_limit <= 0xFFFC, "LINDRA.COM: code, data, .bss and stack do not fit in one segment")
ASSERT(__init_array_start == __init_array_end || __init_array_end <= __bss_start,
       "LINDRA.COM: constructor table misplaced")
