// The entry point of LINDRA.COM and the three interrupt handlers that it
// installs.  DOS loads a .COM program at offset 100h of one segment and
// starts it there with CS = DS = ES = SS = that segment and SP at the top of
// the memory it got (FFFEh when 64 KiB are free).
        .code16

        .section .text.start, "ax"
        .globl  _start
_start:
        // Until the processor is known to be a 386, only 8086 instructions.
        // Flag bits 12-15 are always set on an 8086 or 80186 and always clear
        // in real mode on an 80286; a 386 lets bits 12-14 be set and cleared.
        pushf
        pop     %ax
        mov     %ax, %cx                // the flags to put back
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lno_386
        mov     %cx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0x7000, %ax
        jz      .Lno_386

        // The stack grows down from SP towards the end of .bss.
        cmp     $__stack_limit, %sp
        jb      .Lno_memory

        cld
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        // The compiled code addresses the stack through ESP: its high half
        // must be 0.  Calls keep it 4-byte aligned.
        movzwl  %sp, %esp
        andl    $0xFFFC, %esp

        // Global constructors; the table holds 32-bit addresses.
        mov     $__init_array_start, %si
.Lnext_constructor:
        cmp     $__init_array_end, %si
        jae     .Lconstructed
        calll   *(%si)
        add     $4, %si
        jmp     .Lnext_constructor
.Lconstructed:
        calll   DosMain
.Lstop:
        hlt
        jmp     .Lstop

.Lno_386:
        mov     $.Lno_386_message, %dx
        jmp     .Lgive_up
.Lno_memory:
        mov     $.Lno_memory_message, %dx
.Lgive_up:
        mov     $0x09, %ah              // DOS: print a $-terminated string
        int     $0x21
        mov     $0x4C01, %ax            // DOS: end with exit code 1
        int     $0x21

.Lno_386_message:
        .ascii  "LINDRA needs an 80386 or later processor.\r\n$"
.Lno_memory_message:
        .ascii  "Not enough memory for LINDRA.\r\n$"

// INT 1Bh, Ctrl-Break: only sets the flag, which the keyboard reads.
        .globl  DosBreakHandler
DosBreakHandler:
        movb    $1, %cs:dos_break_flag
        iret

// INT 24h, a failing device: the operation fails at once (AL = 3) and the
// error code (low byte of DI) is kept for the call that failed.
        .globl  DosCriticalHandler
DosCriticalHandler:
        mov     %di, %cs:dos_critical_code
        movb    $1, %cs:dos_critical_hit
        mov     $3, %al
        iret

// INT 23h, Ctrl-C seen by DOS: DOS calls it with the registers of the
// interrupted call, on the program's own stack.  The program ends at once.
        .globl  DosCtrlCHandler
DosCtrlCHandler:
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cld
        movzwl  %sp, %esp
        andl    $0xFFFC, %esp
        calll   DosEndAtOnce
        jmp     .Lstop

        .section .bss.handlers, "aw", @nobits
        .globl  dos_break_flag, dos_critical_hit, dos_critical_code
dos_break_flag:
        .byte   0
dos_critical_hit:
        .byte   0
dos_critical_code:
        .word   0

        .section .note.GNU-stack, "", @progbits
